// Terminal benchmark: the real zelview in a pseudo-terminal of 80x25, side by side in
// one run with the tools a user would pick for the same job (wc -l, cat, grep, less,
// most, ls), reported as ratios of medians.
//
//   term_bench ZELVIEW [DIR] [REPS]   data in DIR (default /tmp/zelbench), REPS runs
//
// How a time is taken: the key's bytes are written to the terminal's master side and the
// clock starts just before that write; the output is read as it comes, and the time is
// that of the read that returned the last byte, "last" being the byte after which
// nothing more came for QuietMs. The quiet wait itself is never counted. A start-up is
// timed the same way from just before fork. Byte counts are every byte read from the
// master from the key to the quiet, after the screen has settled from the key before.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "bench/data.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int QuietMs = 300;
constexpr int PatienceMs = 120000;  // the longest wait for a first byte (less -I takes seconds)

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

struct Session {
  pid_t Pid = -1;
  int Master = -1;
  Clock::time_point Start;
};

struct Output {
  double Seconds = 0;  // from the key (or the fork) to the last byte
  size_t Bytes = 0;
  std::string Text;
};

// Starts argv in a new pseudo-terminal of 80x25 with TERM=xterm-256color, in directory
// cwd; the clock starts just before the fork.
Session Start(const std::vector<std::string>& args, const std::string& cwd,
              const std::map<std::string, std::string>& env = {}) {
  Session s;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  s.Start = Clock::now();
  s.Pid = forkpty(&s.Master, nullptr, nullptr, &size);
  if (s.Pid < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (s.Pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    setenv("LC_ALL", "C.UTF-8", 1);
    for (const char* name : {"LESS", "LESSOPEN", "LESSCLOSE", "MOST_INITFILE"}) unsetenv(name);
    setenv("LESSHISTFILE", "-", 1);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return s;
}

// Reads the output until it has shown until (when not empty) and then nothing came for
// QuietMs; the time is from since to the last read that returned bytes.
Output Drain(Session& s, Clock::time_point since, const std::string& until = {}) {
  Output o;
  Clock::time_point last = since;
  bool seen = until.empty();
  bool any = false;
  char buffer[65536];
  for (;;) {
    Clock::time_point now = Clock::now();
    int wait_ms;
    if (!any || !seen) {
      wait_ms = PatienceMs - static_cast<int>(Seconds(since, now) * 1000);
    } else {
      wait_ms = QuietMs - static_cast<int>(Seconds(last, now) * 1000);
    }
    if (wait_ms <= 0) break;
    pollfd p{s.Master, POLLIN, 0};
    int r = poll(&p, 1, wait_ms);
    if (r <= 0) {
      if (r == 0 && any && !seen) break;  // patience spent
      if (r == 0 && any) break;
      if (r == 0 && !any) break;
      continue;
    }
    ssize_t n = read(s.Master, buffer, sizeof buffer);
    if (n <= 0) break;
    last = Clock::now();
    any = true;
    o.Bytes += static_cast<size_t>(n);
    o.Text.append(buffer, static_cast<size_t>(n));
    if (!seen && o.Text.find(until) != std::string::npos) seen = true;
  }
  o.Seconds = Seconds(since, last);
  if (!seen) std::fprintf(stderr, "warning: never saw \"%s\"\n", until.c_str());
  return o;
}

// Sends key and drains what it brings.
Output Key(Session& s, const std::string& key, const std::string& until = {}) {
  Clock::time_point start = Clock::now();
  if (write(s.Master, key.data(), key.size()) != static_cast<ssize_t>(key.size())) {
    std::perror("write");
  }
  return Drain(s, start, until);
}

void Stop(Session& s) {
  kill(s.Pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    char buffer[4096];
    pollfd p{s.Master, POLLIN, 0};
    if (poll(&p, 1, 10) > 0 && read(s.Master, buffer, sizeof buffer) <= 0) {
      // the terminal's far side closed
    }
    if (waitpid(s.Pid, nullptr, WNOHANG) == s.Pid) {
      close(s.Master);
      return;
    }
  }
  kill(s.Pid, SIGKILL);
  waitpid(s.Pid, nullptr, 0);
  close(s.Master);
}

// The wall time of args with the output thrown away, in the C locale.
double TimeCommand(const std::vector<std::string>& args, const std::string& cwd = {}) {
  Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    setenv("LC_ALL", "C", 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  double t = Seconds(start, Clock::now());
  if (!WIFEXITED(status) || WEXITSTATUS(status) >= 126) {
    std::fprintf(stderr, "%s did not run\n", args[0].c_str());
    std::exit(1);
  }
  return t;
}

bool Have(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A /proc/PID/status field in kB.
long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

// utime + stime of the whole process, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close_paren = all.rfind(')');
  std::istringstream fields(all.substr(close_paren + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) utime = std::atol(f.c_str());
    if (i == 15) {
      stime = std::atol(f.c_str());
      break;
    }
  }
  return utime + stime;
}

size_t CountLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  size_t lines = 0;
  char last = '\n';
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    auto n = static_cast<size_t>(in.gcount());
    lines += static_cast<size_t>(std::count(buffer.begin(), buffer.begin() + n, '\n'));
    last = buffer[n - 1];
  }
  return lines + (last != '\n');
}

struct Row {
  std::string Measure, Ours, Theirs, Ratio, Goal, Met;
};

std::string Ms(double s) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f ms", s * 1000);
  return b;
}

std::string Fixed(double v, int digits) {
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", digits, v);
  return b;
}

const std::string Down = "\x1bOB", PgDn = "\x1b[6~", End = "\x1bOF", Enter = "\r";

// The processors this process may run on (taskset narrows them).
int Processors() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// VmHWM in MiB of zelview showing path, and whether it showed the file (not the memory
// message).
double PeakMb(const std::string& zel, const std::string& path, const std::string& dir,
              bool* shown = nullptr) {
  Session s = Start({zel, path}, dir);
  Output open = Drain(s, s.Start);
  double mb = static_cast<double>(StatusKb(s.Pid, "VmHWM")) / 1024;
  if (shown) *shown = open.Text.find("Insufficient memory") == std::string::npos;
  Stop(s);
  return mb;
}

}  // namespace

// The floor under any loader: a process that only writes as much fresh memory as the
// records take, one byte a page, in large pages as zelview's heap has them.
int TouchFreshMemory(size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return 1;
  madvise(p, bytes, MADV_HUGEPAGE);
  auto* bytesAt = static_cast<volatile char*>(p);
  for (size_t i = 0; i < bytes; i += 4096) bytesAt[i] = 1;
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--touch") {
    return TouchFreshMemory(std::strtoull(argv[2], nullptr, 10));
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: term_bench ZELVIEW [DIR] [REPS]\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  // The sessions start in other directories, so a relative path would name nothing.
  std::string zel = std::filesystem::absolute(argv[1]).string();
  std::string dir = argc > 2 ? argv[2] : "/tmp/zelbench";
  int reps = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  int cores = Processors();
  std::system(("mkdir -p '" + dir + "'").c_str());
  std::string text = dir + "/text100.txt", line = dir + "/oneline10.txt",
              noend = dir + "/noend10.txt", many = dir + "/dir10k", tiny = dir + "/tiny.txt",
              text1 = dir + "/text1.txt", text10 = dir + "/text10.txt", giant = dir + "/text1g.txt",
              chapters = dir + "/chapters70k";
  std::fprintf(stderr, "generating the data in %s\n", dir.c_str());
  bench::GenerateLines(text, size_t{100} << 20);
  bench::GenerateLines(text1, size_t{1} << 20);
  bench::GenerateLines(text10, size_t{10} << 20);
  bench::GenerateLines(giant, size_t{1} << 30);
  bench::GenerateLong(line, size_t{10} << 20, true);
  bench::GenerateLong(noend, size_t{10} << 20, false);
  bench::GenerateDirectory(many, 10000);
  bench::GenerateLongNames(chapters, 70000);
  if (!bench::Exists(tiny)) std::ofstream(tiny) << "A file of one line.\r\n";
  // Archives of the data, made by bsdtar (libarchive-tools): a pack of 1,000 files and
  // the 10 MB text alone, named so that the lister's *.ZEL shows it.
  std::string dir1k = dir + "/dir1k", zip1k = dir + "/files1k.zip", zip10 = dir + "/text10zel.zip";
  bench::GenerateDirectory(dir1k, 1000);
  bool archives = Have("bsdtar");
  if (archives && !bench::Exists(zip1k))
    archives = std::system(("bsdtar -a -cf '" + zip1k + "' -C '" + dir1k + "' .").c_str()) == 0;
  if (archives && !bench::Exists(zip10))
    archives = std::system(("bsdtar -a -cf '" + zip10 + "' -s '/text10.txt/TEXT10.ZEL/' -C '" +
                            dir + "' text10.txt")
                               .c_str()) == 0;
  if (!archives) std::fprintf(stderr, "bsdtar is not installed: the archive rows stay empty\n");
  bool unzip = Have("unzip");
  for (const std::string& f : {text, line, noend, text1, text10, giant}) {
    TimeCommand({"cat", f});  // into the page cache
  }
  bool less = Have("less"), most = Have("most");
  if (!less) std::fprintf(stderr, "less is not installed: its columns stay empty\n");
  if (!most) std::fprintf(stderr, "most is not installed: its columns stay empty\n");

  std::vector<double> z_open, z_end, z_search, z_down_t, z_pgdn_t, z_line, z_noend, z_dir;
  std::vector<double> z_down_b, z_pgdn_b, z_tiny, z_giant, z_chapters, ls_chapters;
  std::vector<double> wc, wc_giant, grep, cat_line, cat_noend, ls, l_end, l_search, l_down_b, m_end,
      ls_pgdn_b;
  std::vector<double> hwm1, hwm10, hwm100, hwm1g, touch, again;
  std::vector<double> z_zip1k, list_zip1k, z_zip10, unzip_zip10;
  std::string self = std::filesystem::canonical("/proc/self/exe").string();
  std::string recordBytes = std::to_string(CountLines(text) * 104);
  bool giant_shown = true;
  // Every measure of a round runs beside its peer's, so that a busy moment of the machine
  // falls on both.
  for (int rep = 0; rep < reps; ++rep) {
    std::fprintf(stderr, "run %d of %d\n", rep + 1, reps);
    {
      Session s = Start({zel, text}, dir);
      Output open = Drain(s, s.Start);
      z_open.push_back(open.Seconds);
      hwm100.push_back(static_cast<double>(StatusKb(s.Pid, "VmHWM")) / 1024);
      Key(s, Down);  // the first scroll sets the scroll region; the second is typical
      Output down = Key(s, Down);
      z_down_t.push_back(down.Seconds);
      z_down_b.push_back(static_cast<double>(down.Bytes));
      Output pgdn = Key(s, PgDn);
      z_pgdn_t.push_back(pgdn.Seconds);
      z_pgdn_b.push_back(static_cast<double>(pgdn.Bytes));
      z_end.push_back(Key(s, End).Seconds);
      Stop(s);
    }
    wc.push_back(TimeCommand({"wc", "-l", text}));
    {
      // The floor: a process that only writes as much fresh memory as the records take;
      // then the same open again, right after it, when the memory it gave back is
      // cheaper to take again than fresh memory after a pause.
      touch.push_back(TimeCommand({self, "--touch", recordBytes}));
      Session s = Start({zel, text}, dir);
      again.push_back(Drain(s, s.Start).Seconds);
      Stop(s);
    }
    {
      Session s = Start({zel, giant}, dir);
      Output open = Drain(s, s.Start);
      z_giant.push_back(open.Seconds);
      hwm1g.push_back(static_cast<double>(StatusKb(s.Pid, "VmHWM")) / 1024);
      if (open.Text.find("Insufficient memory") != std::string::npos) giant_shown = false;
      Stop(s);
    }
    wc_giant.push_back(TimeCommand({"wc", "-l", giant}));
    hwm1.push_back(PeakMb(zel, text1, dir));
    hwm10.push_back(PeakMb(zel, text10, dir));
    {
      Session s = Start({zel, tiny}, dir);
      z_tiny.push_back(Drain(s, s.Start).Seconds);
      Stop(s);
    }
    {
      Session s = Start({zel, text}, dir);
      Drain(s, s.Start);
      Key(s, "s");
      Key(s, "zelmarker");
      z_search.push_back(Key(s, Enter, bench::Marker).Seconds);
      Stop(s);
    }
    grep.push_back(TimeCommand({"grep", "-c", "-i", bench::Marker, text}));
    for (auto [path, out] : {std::pair{line, &z_line}, std::pair{noend, &z_noend}}) {
      Session s = Start({zel, path}, dir);
      out->push_back(Drain(s, s.Start).Seconds);
      Stop(s);
    }
    cat_line.push_back(TimeCommand({"cat", line}));
    cat_noend.push_back(TimeCommand({"cat", noend}));
    {
      Session s = Start({zel}, many);
      z_dir.push_back(Drain(s, s.Start).Seconds);
      Stop(s);
    }
    ls.push_back(TimeCommand({"ls"}, many));
    {
      // The screen is taken before the scan: wait for the list itself, not the quiet
      // after the first bytes.
      Session s = Start({zel}, chapters);
      z_chapters.push_back(Drain(s, s.Start, "chapte~1.zel").Seconds);
      Stop(s);
    }
    ls_chapters.push_back(TimeCommand({"ls"}, chapters));
    if (archives) {
      {
        // The screen is taken before the list is read: wait for the list itself.
        Session s = Start({zel, zip1k}, dir);
        z_zip1k.push_back(Drain(s, s.Start, "F0").Seconds);
        Stop(s);
      }
      list_zip1k.push_back(unzip ? TimeCommand({"unzip", "-l", zip1k})
                                 : TimeCommand({"bsdtar", "-tf", zip1k}));
      {
        // One word naming the archive enters it; Enter on the first file views it.
        Session s = Start({zel, zip10}, dir);
        Drain(s, s.Start);
        Key(s, Down);
        z_zip10.push_back(Key(s, Enter).Seconds);
        Stop(s);
      }
      unzip_zip10.push_back(TimeCommand(
          {"sh", "-c", unzip ? "unzip -p \"$0\" | wc -l" : "bsdtar -xOf \"$0\" | wc -l", zip10}));
    }
    if (less) {
      // The first key less reads echoes its escape sequence; the second is typical.
      auto key_bytes = [&](const std::vector<std::string>& args, std::vector<double>* down,
                           std::vector<double>* pgdn) {
        Session s = Start(args, dir);
        Drain(s, s.Start);
        Key(s, Down);
        double d = static_cast<double>(Key(s, Down).Bytes);
        double p = static_cast<double>(Key(s, PgDn).Bytes);
        if (down) down->push_back(d);
        if (pgdn) pgdn->push_back(p);
        Stop(s);
      };
      key_bytes({"less", text}, &l_down_b, nullptr);
      // Long lines cut at the edge, as zelview shows them: the same text a page.
      key_bytes({"less", "-S", text}, nullptr, &ls_pgdn_b);
      {
        Session s = Start({"less", "+G", text}, dir);
        l_end.push_back(Drain(s, s.Start, "(END)").Seconds);
        Stop(s);
      }
      {
        Session s = Start({"less", "-I", text}, dir);
        Drain(s, s.Start);
        Key(s, "/zelmarker");
        l_search.push_back(Key(s, Enter, bench::Marker).Seconds);
        Stop(s);
      }
    }
    if (most) {
      Session s = Start({"most", text}, dir);
      double open = Drain(s, s.Start).Seconds;
      m_end.push_back(open + Key(s, "B").Seconds);
      Stop(s);
    }
  }

  // Idle: ten seconds at the viewer's key wait and at the lister's.
  long idle_view, idle_list;
  {
    Session s = Start({zel, text}, dir);
    Drain(s, s.Start);
    long before = CpuTicks(s.Pid);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    idle_view = CpuTicks(s.Pid) - before;
    Stop(s);
  }
  {
    Session s = Start({zel}, many);
    Drain(s, s.Start);
    long before = CpuTicks(s.Pid);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    idle_list = CpuTicks(s.Pid) - before;
    Stop(s);
  }

  std::vector<double> z_open_end;
  for (size_t i = 0; i < z_open.size(); ++i) z_open_end.push_back(z_open[i] + z_end[i]);
  double open = Median(z_open), openEnd = Median(z_open_end);

  std::vector<Row> rows;
  auto ratio = [](double a, double b) { return b > 0 ? Fixed(a / b, 2) : std::string("-"); };
  auto met = [](bool ok) { return std::string(ok ? "met" : "**not met**"); };
  double loadGoal = cores >= 4 ? 1.0 : 1.5;
  rows.push_back({"start to first screen, 100 MB / `wc -l`", Ms(open), Ms(Median(wc)),
                  ratio(open, Median(wc)), "<= " + Fixed(loadGoal, 1),
                  met(open <= loadGoal * Median(wc))});
  rows.push_back({"the same, right after a process that wrote as much memory / `wc -l`",
                  Ms(Median(again)), Ms(Median(wc)), ratio(Median(again), Median(wc)), "-", "-"});
  rows.push_back({"only writing as much fresh memory as the records take / `wc -l`",
                  Ms(Median(touch)), Ms(Median(wc)), ratio(Median(touch), Median(wc)), "-", "-"});
  if (most) {
    rows.push_back({"open + End / `most` (open + B)", Ms(openEnd), Ms(Median(m_end)),
                    ratio(openEnd, Median(m_end)), "< 1", met(openEnd < Median(m_end))});
  }
  if (less) {
    rows.push_back({"open + End / `less +G` (to \"(END)\")", Ms(openEnd), Ms(Median(l_end)),
                    ratio(openEnd, Median(l_end)), "<= 0.067 (15x faster)",
                    met(openEnd * 15 <= Median(l_end))});
  }
  double ol = Median(z_line), ne = Median(z_noend);
  rows.push_back({"one 10 MB line (start to first screen) / `cat`", Ms(ol), Ms(Median(cat_line)),
                  ratio(ol, Median(cat_line)), "<= 2", met(ol <= 2 * Median(cat_line))});
  rows.push_back({"10 MB, no line end (start to first screen) / `cat`", Ms(ne),
                  Ms(Median(cat_noend)), ratio(ne, Median(cat_noend)), "<= 2",
                  met(ne <= 2 * Median(cat_noend))});
  double g = Median(z_giant);
  rows.push_back({"start to first screen, 1 GB / `wc -l`" +
                      std::string(giant_shown ? "" : " (did not fit the cap)"),
                  Ms(g), Ms(Median(wc_giant)), ratio(g, Median(wc_giant)), "<= 1.5",
                  met(giant_shown && g <= 1.5 * Median(wc_giant))});
  for (auto [name, path, hwm] :
       {std::tuple{"1 MB", text1, &hwm1}, std::tuple{"10 MB", text10, &hwm10},
        std::tuple{"100 MB", text, &hwm100}, std::tuple{"1 GB", giant, &hwm1g}}) {
    double records = static_cast<double>(CountLines(path)) * 104 / (1 << 20);
    double peak = Median(*hwm), limit = records + 5;
    rows.push_back({std::string("peak memory (VmHWM), ") + name + " / its line records",
                    Fixed(peak, 1) + " MB", Fixed(records, 1) + " MB", ratio(peak, records),
                    "<= records + 5 MB (" + Fixed(limit, 1) + " MB)", met(peak <= limit)});
  }
  double d = Median(z_dir);
  rows.push_back({"10,000 entries (start to first lister screen) / `ls`", Ms(d), Ms(Median(ls)),
                  ratio(d, Median(ls)), "<= 1.2", met(d <= 1.2 * Median(ls))});
  if (archives) {
    std::string peer = unzip ? "`unzip -l`" : "`bsdtar -tf`";
    double z = Median(z_zip1k), u = Median(list_zip1k);
    rows.push_back({"entering a ZIP of 1,000 files (start to first lister screen) / " + peer, Ms(z),
                    Ms(u), ratio(z, u), "<= 1.5", met(z <= 1.5 * u)});
    std::string pipe = unzip ? "`unzip -p FILE | wc -l`" : "`bsdtar -xOf FILE | wc -l`";
    double v = Median(z_zip10), p = Median(unzip_zip10);
    rows.push_back({"a 10 MB text inside a ZIP (Enter to first screen) / " + pipe, Ms(v), Ms(p),
                    ratio(v, p), "<= 1.5", met(v <= 1.5 * p)});
  }
  double ch = Median(z_chapters);
  rows.push_back({"70,000 long names sharing a start (start to first lister screen) / `ls`", Ms(ch),
                  Ms(Median(ls_chapters)), ratio(ch, Median(ls_chapters)), "< 1 s", met(ch < 1)});
  if (less) {
    double p = Median(z_pgdn_b), sp = Median(ls_pgdn_b);
    rows.push_back({"bytes for PgDn / `less -S` (lines cut, as zelview)", Fixed(p, 0), Fixed(sp, 0),
                    ratio(p, sp), "<= 1", met(p <= sp)});
    double dn = Median(z_down_b), ld = Median(l_down_b);
    rows.push_back({"bytes for Down / `less`", Fixed(dn, 0), Fixed(ld, 0), ratio(dn, ld), "<= 1",
                    met(dn <= ld)});
  }
  double search = Median(z_search);
  rows.push_back({"search the marker (Enter to shown) / `grep -c -i`", Ms(search), Ms(Median(grep)),
                  ratio(search, Median(grep)), "<= 2", met(search <= 2 * Median(grep))});
  if (less) {
    rows.push_back({"search the marker / `less -I` (Enter to shown)", Ms(search),
                    Ms(Median(l_search)), ratio(search, Median(l_search)), "-", "-"});
  }
  rows.push_back({"CPU ticks idle 10 s, viewer / lister",
                  std::to_string(idle_view) + " / " + std::to_string(idle_list), "-", "-",
                  "0 (one tick)", met(idle_view <= 1 && idle_list <= 1)});

  char date[32];
  std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  std::printf("%s, %d cores (of %u), %d rounds, medians; zelview %s\n\n", date, cores,
              std::thread::hardware_concurrency(), reps, zel.c_str());
  std::printf("| Measure | zelview | peer | ratio | goal | met |\n|---|---|---|---|---|---|\n");
  for (const Row& r : rows) {
    std::printf("| %s | %s | %s | %s | %s | %s |\n", r.Measure.c_str(), r.Ours.c_str(),
                r.Theirs.c_str(), r.Ratio.c_str(), r.Goal.c_str(), r.Met.c_str());
  }
  std::printf(
      "\nAlso: a one-line file opens in %s (the fixed cost of a run); Down, PgDn and "
      "End take %s, %s and %s from the key to the last byte.\n",
      Ms(Median(z_tiny)).c_str(), Ms(Median(z_down_t)).c_str(), Ms(Median(z_pgdn_t)).c_str(),
      Ms(Median(z_end)).c_str());
  return 0;
}
