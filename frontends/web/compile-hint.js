//# allFunctionsCalledOnLoad
// The line above asks the browser to compile every function of the program's script
// while the script is still being read, on a thread of its own: the program's start
// calls most of them (the runtime, its file system, the waits), and each one compiled
// at its first call held up the first picture.
