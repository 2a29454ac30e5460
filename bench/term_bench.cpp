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
#include <sys/stat.h>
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

// Starts `cat path > fifo` in the background; it waits in its open until a reader comes.
pid_t FeedFifo(const std::string& path, const std::string& fifo) {
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(fifo.c_str(), O_WRONLY);
    if (out < 0) _exit(126);
    dup2(out, 1);
    execlp("cat", "cat", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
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
              shortLines = dir + "/short100.txt", chapters = dir + "/chapters70k",
              fifo = dir + "/fifo";
  std::fprintf(stderr, "generating the data in %s\n", dir.c_str());
  bench::GenerateLines(text, size_t{100} << 20);
  bench::GenerateLines(text1, size_t{1} << 20);
  bench::GenerateLines(text10, size_t{10} << 20);
  bench::GenerateLines(giant, size_t{1} << 30);
  bench::GenerateShortLines(shortLines, 100000000);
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
  if (!bench::Exists(fifo) && mkfifo(fifo.c_str(), 0600) != 0) {
    std::perror(fifo.c_str());
    return 1;
  }
  for (const std::string& f : {text, line, noend, text1, text10, giant, shortLines}) {
    TimeCommand({"cat", f});  // into the page cache
  }
  bool less = Have("less"), most = Have("most");
  if (!less) std::fprintf(stderr, "less is not installed: its columns stay empty\n");
  if (!most) std::fprintf(stderr, "most is not installed: its columns stay empty\n");

  // Every sample by name; each figure is the median of its samples.
  std::map<std::string, std::vector<double>> got;
  auto add = [&](const std::string& name, double value) { got[name].push_back(value); };
  auto med = [&](const std::string& name) { return Median(got[name]); };
  auto pause = [] { std::this_thread::sleep_for(std::chrono::seconds(3)); };
  bool giant_shown = true;
  // Start to first screen of zelview on path, and its own memory there.
  auto open_file = [&](const std::string& key, const std::string& path) {
    Session s = Start({zel, path}, dir);
    Output open = Drain(s, s.Start);
    add(key, open.Seconds);
    add(key + " own", static_cast<double>(StatusKb(s.Pid, "RssAnon")) / 1024);
    bool shown = open.Text.find("Insufficient memory") == std::string::npos;
    Stop(s);
    return shown;
  };
  // Every measure of a round runs beside its peer's, so that a busy moment of the machine
  // falls on both.
  for (int rep = 0; rep < reps; ++rep) {
    std::fprintf(stderr, "run %d of %d\n", rep + 1, reps);
    {
      // Memory warm: right after the run before.
      Session s = Start({zel, text}, dir);
      Output open = Drain(s, s.Start);
      add("open", open.Seconds);
      add("open own", static_cast<double>(StatusKb(s.Pid, "RssAnon")) / 1024);
      Key(s, Down);  // the first scroll sets the scroll region; the second is typical
      Output down = Key(s, Down);
      add("down time", down.Seconds);
      add("down bytes", static_cast<double>(down.Bytes));
      Output pgdn = Key(s, PgDn);
      add("pgdn time", pgdn.Seconds);
      add("pgdn bytes", static_cast<double>(pgdn.Bytes));
      add("end", Key(s, End).Seconds);
      Stop(s);
    }
    add("wc", TimeCommand({"wc", "-l", text}));
    // Short lines with memory warm, right after the runs before, as the first row.
    open_file("short", shortLines);
    add("wc short", TimeCommand({"wc", "-l", shortLines}));
    // Memory cold: 3 s after the last run, as on a machine whose free memory has gone back
    // to the host; the peer after the same pause.
    pause();
    open_file("cold", text);
    pause();
    add("wc cold", TimeCommand({"wc", "-l", text}));
    // And after the pause, only wc's run between: most of the 4 bytes a line are fresh
    // memory the host must give back.
    open_file("short cold", shortLines);
    add("wc short cold", TimeCommand({"wc", "-l", shortLines}));
    giant_shown = open_file("giant", giant) && giant_shown;
    add("wc giant", TimeCommand({"wc", "-l", giant}));
    open_file("text1", text1);
    open_file("text10", text10);
    {
      Session s = Start({zel, tiny}, dir);
      add("tiny", Drain(s, s.Start).Seconds);
      add("tiny own", static_cast<double>(StatusKb(s.Pid, "RssAnon")) / 1024);
      Stop(s);
    }
    {
      Session s = Start({zel, text}, dir);
      Drain(s, s.Start);
      Key(s, "s");
      Key(s, "zelmarker");
      add("search", Key(s, Enter, bench::Marker).Seconds);
      Stop(s);
    }
    add("grep", TimeCommand({"grep", "-c", "-i", bench::Marker, text}));
    open_file("line", line);
    add("cat line", TimeCommand({"cat", line}));
    open_file("noend", noend);
    add("cat noend", TimeCommand({"cat", noend}));
    {
      // The same 100 MB through a FIFO, which cannot be read twice.
      pid_t writer = FeedFifo(text, fifo);
      open_file("fifo", fifo);
      waitpid(writer, nullptr, 0);
    }
    add("wc pipe", TimeCommand({"sh", "-c", "cat \"$0\" | wc -l", text}));
    {
      Session s = Start({zel}, many);
      add("dir", Drain(s, s.Start).Seconds);
      Stop(s);
    }
    add("ls", TimeCommand({"ls"}, many));
    {
      // The screen is taken before the scan: wait for the list itself, not the quiet
      // after the first bytes.
      Session s = Start({zel}, chapters);
      add("chapters", Drain(s, s.Start, "chapte~1.zel").Seconds);
      Stop(s);
    }
    add("ls chapters", TimeCommand({"ls"}, chapters));
    if (archives) {
      {
        // The screen is taken before the list is read: wait for the list itself.
        Session s = Start({zel, zip1k}, dir);
        add("zip1k", Drain(s, s.Start, "F0").Seconds);
        Stop(s);
      }
      add("list zip1k",
          unzip ? TimeCommand({"unzip", "-l", zip1k}) : TimeCommand({"bsdtar", "-tf", zip1k}));
      {
        // One word naming the archive enters it; Enter on the first file views it.
        Session s = Start({zel, zip10}, dir);
        Drain(s, s.Start);
        Key(s, Down);
        add("zip10", Key(s, Enter).Seconds);
        Stop(s);
      }
      add("unzip zip10",
          TimeCommand({"sh", "-c", unzip ? "unzip -p \"$0\" | wc -l" : "bsdtar -xOf \"$0\" | wc -l",
                       zip10}));
    }
    if (less) {
      // The first key less reads echoes its escape sequence; the second is typical.
      auto key_bytes = [&](const std::vector<std::string>& args, const char* down,
                           const char* pgdn) {
        Session s = Start(args, dir);
        Drain(s, s.Start);
        Key(s, Down);
        double d = static_cast<double>(Key(s, Down).Bytes);
        double p = static_cast<double>(Key(s, PgDn).Bytes);
        if (down) add(down, d);
        if (pgdn) add(pgdn, p);
        Stop(s);
      };
      key_bytes({"less", text}, "less down", nullptr);
      // Long lines cut at the edge, as zelview shows them: the same text a page.
      key_bytes({"less", "-S", text}, nullptr, "less -S pgdn");
      {
        Session s = Start({"less", "+G", text}, dir);
        add("less end", Drain(s, s.Start, "(END)").Seconds);
        Stop(s);
      }
      {
        Session s = Start({"less", "-I", text}, dir);
        Drain(s, s.Start);
        Key(s, "/zelmarker");
        add("less search", Key(s, Enter, bench::Marker).Seconds);
        Stop(s);
      }
    }
    if (most) {
      Session s = Start({"most", text}, dir);
      double open = Drain(s, s.Start).Seconds;
      add("most end", open + Key(s, "B").Seconds);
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

  std::vector<double> open_end;
  for (size_t i = 0; i < got["open"].size(); ++i)
    open_end.push_back(got["open"][i] + got["end"][i]);
  double openEnd = Median(open_end);

  std::vector<Row> rows;
  auto ratio = [](double a, double b) { return b > 0 ? Fixed(a / b, 2) : std::string("-"); };
  auto met = [](bool ok) { return std::string(ok ? "met" : "**not met**"); };
  // A time beside its peer's, with the goal for this many cores (0: none here).
  auto timed = [&](const std::string& measure, const std::string& ours, const std::string& theirs,
                   double goal, const std::string& goal_text = {}) {
    double a = med(ours), b = med(theirs);
    rows.push_back({measure, Ms(a), Ms(b), ratio(a, b),
                    goal > 0 ? (goal_text.empty() ? "<= " + Fixed(goal, 1) : goal_text) : "-",
                    goal > 0 ? met(a <= goal * b) : "-"});
  };
  bool two = cores <= 2, four = cores >= 4;
  timed("start to first screen, 100 MB, memory warm / `wc -l`", "open", "wc",
        two    ? 0.8
        : four ? 0.6
               : 0);
  timed("the same, 3 s after the last run (memory cold) / `wc -l` after 3 s", "cold", "wc cold",
        two ? 1.3 : 0);
  timed("start to first screen, 100 MB of 10-byte lines (10 M lines), memory warm / `wc -l`",
        "short", "wc short", two ? 2 : 0);
  timed("the same, after the 3 s pause and `wc -l` (memory cold) / `wc -l`", "short cold",
        "wc short cold", 0);
  timed("start to first screen, 1 GB / `wc -l`" + std::string(giant_shown
                                                                  ? " (loads under the default cap)"
                                                                  : " (**did not fit the cap**)"),
        "giant", "wc giant", four ? 0.8 : 0);
  timed("100 MB through a FIFO (start to first screen) / `cat` piped to `wc -l`", "fifo", "wc pipe",
        0);
  timed("one 10 MB line (start to first screen) / `cat`", "line", "cat line", 1.5);
  timed("10 MB, no line end (start to first screen) / `cat`", "noend", "cat noend", 1.5);
  timed("search the marker near the end (Enter to shown) / `grep -c -i`", "search", "grep", 1);
  if (most) {
    double m = med("most end");
    rows.push_back({"open + End / `most` (open + B)", Ms(openEnd), Ms(m), ratio(openEnd, m),
                    "< 0.7", met(openEnd < 0.7 * m)});
  }
  if (less) {
    double l = med("less end");
    rows.push_back({"open + End / `less +G` (to \"(END)\")", Ms(openEnd), Ms(l), ratio(openEnd, l),
                    "<= 0.067 (15x faster)", met(openEnd * 15 <= l)});
  }
  // The program's own memory at the first screen against what the goal allows for the
  // file's lines, with lines x 104 B (what the memory cap counts) beside it.
  for (auto [name, path, key] :
       {std::tuple{"1 MB", text1, "text1 own"}, std::tuple{"10 MB", text10, "text10 own"},
        std::tuple{"100 MB", text, "open own"}, std::tuple{"1 GB", giant, "giant own"},
        std::tuple{"100 MB of 10-byte lines", shortLines, "short own"},
        std::tuple{"100 MB through a FIFO", text, "fifo own"}}) {
    double lines = static_cast<double>(CountLines(path));
    double own = med(key), records = lines * 104 / (1 << 20), limit = lines * 12 / (1 << 20) + 5;
    bool goal = std::string(name).find("FIFO") == std::string::npos;
    rows.push_back({std::string("own memory (RssAnon) at first screen, ") + name + ": bytes a line",
                    Fixed(own, 1) + " MB, " + Fixed(own * (1 << 20) / lines, 1) + " B",
                    "lines x 104 B: " + Fixed(records, 1) + " MB", ratio(own, records),
                    goal ? "<= 12 B a line + 5 MB (" + Fixed(limit, 1) + " MB)" : "-",
                    goal ? met(own <= limit) : "-"});
  }
  timed("10,000 entries (start to first lister screen) / `ls`", "dir", "ls", 1.2);
  {
    double ch = med("chapters");
    rows.push_back({"70,000 long names sharing a start (start to first lister screen) / `ls`",
                    Ms(ch), Ms(med("ls chapters")), ratio(ch, med("ls chapters")), "< 1 s",
                    met(ch < 1)});
  }
  if (archives) {
    std::string peer = unzip ? "`unzip -l`" : "`bsdtar -tf`";
    timed("entering a ZIP of 1,000 files (start to first lister screen) / " + peer, "zip1k",
          "list zip1k", 1.5);
    std::string pipe = unzip ? "`unzip -p FILE | wc -l`" : "`bsdtar -xOf FILE | wc -l`";
    timed("a 10 MB text inside a ZIP (Enter to first screen) / " + pipe, "zip10", "unzip zip10",
          1.5);
  }
  if (less) {
    double p = med("pgdn bytes"), sp = med("less -S pgdn");
    rows.push_back({"bytes for PgDn / `less -S` (lines cut, as zelview)", Fixed(p, 0), Fixed(sp, 0),
                    ratio(p, sp), "<= 1", met(p <= sp)});
    double dn = med("down bytes"), ld = med("less down");
    rows.push_back({"bytes for Down / `less`", Fixed(dn, 0), Fixed(ld, 0), ratio(dn, ld), "<= 1",
                    met(dn <= ld)});
    timed("search the marker / `less -I` (Enter to shown)", "search", "less search", 0);
  }
  rows.push_back({"CPU ticks idle 10 s, viewer / lister",
                  std::to_string(idle_view) + " / " + std::to_string(idle_list), "-", "-",
                  "0 (one tick)", met(idle_view <= 1 && idle_list <= 1)});

  char date[32];
  std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  double load[3] = {};
  if (getloadavg(load, 3) < 1) load[0] = -1;
  std::printf(
      "%s, %d cores (of %u), %d rounds, medians, load average %.1f at the end; zelview %s\n\n",
      date, cores, std::thread::hardware_concurrency(), reps, load[0], zel.c_str());
  std::printf("| Measure | zelview | peer | ratio | goal | met |\n|---|---|---|---|---|---|\n");
  for (const Row& r : rows) {
    std::printf("| %s | %s | %s | %s | %s | %s |\n", r.Measure.c_str(), r.Ours.c_str(),
                r.Theirs.c_str(), r.Ratio.c_str(), r.Goal.c_str(), r.Met.c_str());
  }
  std::printf(
      "\nAlso: a one-line file opens in %s (the fixed cost of a run) with %.1f MB of its own "
      "memory; Down, PgDn and End take %s, %s and %s from the key to the last byte.\n",
      Ms(med("tiny")).c_str(), med("tiny own"), Ms(med("down time")).c_str(),
      Ms(med("pgdn time")).c_str(), Ms(med("end")).c_str());
  return 0;
}
