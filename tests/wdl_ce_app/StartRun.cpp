/*
 * Starts the program as a child process with a prepared environment, waits for its end up to a
 * bound and returns what happened as a StartRun. When the bound passes, the state of its threads,
 * its open files and its stacks are gathered first and only then is it killed. A run as another
 * user goes through setpriv and reads its tables from a temporary folder that lives until the run
 * is over. TestTime supplies bounds that leave room for this inspection within the test's own time
 * limit, and the output operator turns a StartRun into a failure message.
 */
#include "StartRun.h"

#include "SanitizerCopies.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Looking at a program that did not end (gdb's stacks at most), killing it and the
// test's clean-up fit in this part of the test's ctest time.
constexpr int kLookMs = 30000;
// 30 s for the look and 30 s for the rest, 60000 ms together.
constexpr int kReserveMs = kLookMs + 30000;

// Gives an empty string when the file cannot be opened or read, so a thread that ends meanwhile
// just leaves blanks in the report.
std::string FirstLine(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Of each thread: its name, state, kernel wait and system call; the open files.
std::string ThreadsAndFiles(qint64 pid)
{
    std::ostringstream out;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& task : fs::directory_iterator(proc + "/task", ec)) {
        const std::string t = task.path().string();
        const std::string stat = FirstLine(t + "/stat");
        // The thread's name stands in brackets and may itself hold blanks or brackets, so the last
        // ')' is sought. In "12 (a) b) S 1" the state S stands two characters after it.
        const size_t close = stat.rfind(')');
        out << "thread " << task.path().filename().string() << " " << FirstLine(t + "/comm") << ": state "
            << (close != std::string::npos && close + 2 < stat.size() ? stat.substr(close + 2, 1) : "?")
            << ", waits in " << FirstLine(t + "/wchan") << ", system call " << FirstLine(t + "/syscall") << "\n";
    }
    for (const auto& fd : fs::directory_iterator(proc + "/fd", ec)) {
        std::error_code e;
        out << "fd " << fd.path().filename().string() << " -> " << fs::read_symlink(fd.path(), e).string() << "\n";
    }
    return out.str();
}

// The stacks of its threads, when gdb is there.
std::string Stacks(qint64 pid)
{
    if (::access("/usr/bin/gdb", X_OK) != 0)
        return "(no gdb for the stacks)\n";
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    // With -nx no gdb start-up files are read, and -batch makes gdb quit after the commands,
    // letting the program go on.
    gdb.start("/usr/bin/gdb", {"-batch", "-nx", "-p", QString::number(pid), "-ex", "set pagination off", "-ex",
                               "thread apply all bt 15"});
    // A gdb that takes too long is killed, but the stacks it has written by then are still used.
    if (!gdb.waitForFinished(kLookMs)) {
        gdb.kill();
        gdb.waitForFinished(5000);
    }
    std::string stacks;
    std::istringstream lines(gdb.readAll().toStdString());
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Thread ", 0) == 0 || line.rfind("#", 0) == 0)
            stacks += line + "\n";
    return stacks;
}

// A folder of copies that every user can read: the build's tables, and the sanitizers'
// suppression files that their options name (all in the checkout or its build).
class ReadableCopies {
public:
    ReadableCopies()
    {
        // mkdtemp writes the final name into the string's own buffer, hence a std::string that can
        // be changed.
        std::string tmpl = (fs::temp_directory_path() / "wdl-readable-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            return;
        m_dir = tmpl;
        std::error_code ec;
        // mkdtemp makes the folder for its owner alone (0700); without 0755 user 65534 could not
        // enter it.
        fs::permissions(m_dir, fs::perms(0755), ec);
        fs::create_directories(m_dir + "/tables", ec);
        for (const auto& e : fs::directory_iterator(WDL_BIN_DIR "/../share/wdl_ce", ec))
            Copy(e.path(), "tables/" + e.path().filename().string());
    }
    ~ReadableCopies()
    {
        std::error_code ec;
        // An empty name means that no folder was made, and then there is nothing to remove.
        if (!m_dir.empty())
            fs::remove_all(m_dir, ec);
    }
    std::string Tables() const { return m_dir + "/tables"; }
    const std::string& dir() const { return m_dir; }

private:
    std::string Copy(const fs::path& from, const std::string& name)
    {
        const std::string copy = m_dir + "/" + name;
        std::error_code ec;
        fs::copy_file(from, copy, fs::copy_options::overwrite_existing, ec);
        // copy_file takes over the source's permissions, which may shut out other users.
        fs::permissions(copy, fs::perms(0644), ec);
        return copy;
    }

    std::string m_dir;
};

} // namespace

// Counts from its construction, so it belongs at the beginning of a test. With a limit of 300 s,
// for example, the starts share the first 240 s.
TestTime::TestTime()
    : m_end(std::chrono::steady_clock::now() + std::chrono::seconds(WDL_TEST_TIMEOUT_S) -
            std::chrono::milliseconds(kReserveMs))
{
}

int TestTime::LeftMs() const
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - std::chrono::steady_clock::now());
    // Once the end has passed the difference is negative; 0 is returned then.
    return int(std::max<long long>(left.count(), 0));
}

// Without root no change of user is made, so setpriv is needed only when the effective user is
// root.
bool CanRunAsAnotherUser() { return ::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) == 0; }

StartRun RunTheStart(const std::string& root, const StartOptions& options)
{
    StartRun run;
    run.what = options.what;
    run.boundMs = options.boundMs;
    const bool another = options.asAnotherUser && ::geteuid() == 0;
    // Declared before the process object and so destroyed after it: the folder stays while the
    // program may still read it.
    std::optional<ReadableCopies> copies;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WDL_DEVICE_ROOT", QString::fromStdString(root));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("WDL_SLEEP_SCALE", "0");
    env.insert("WDL_SOUND", "0");
    env.insert("WDL_EXIT_AFTER_START", "1");
    // Put in after the fixed settings, so that an option of the same name replaces them.
    for (const auto& [name, value] : options.env)
        env.insert(QString::fromStdString(name), QString::fromStdString(value));
    if (another) {
        copies.emplace();
        // A folder already named by the options or by the test's own environment is kept.
        if (!env.contains("WDL_DATA_DIR"))
            env.insert("WDL_DATA_DIR", QString::fromStdString(copies->Tables()));
        for (const char* name : kSanitizerOptions)
            if (env.contains(name))
                env.insert(name, QString::fromStdString(WithSuppressionCopies(
                                     name, env.value(name).toStdString(), copies->dir())));
    }

    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QString program = QString::fromStdString(options.program);
    QStringList args;
    if (another) {
        // setpriv replaces itself with the program, so the process id looked at below is the
        // program's own.
        args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program};
        program = "/usr/bin/setpriv";
    }
    p.start(program, args);
    run.started = p.waitForStarted(10000);
    if (!run.started) {
        run.output = p.errorString().toStdString();
        return run;
    }
    // Qt takes -1 as waiting without end and LeftMs can give 0, so the wait is at least 1 ms.
    run.ended = p.waitForFinished(std::max(options.boundMs, 1));
    if (!run.ended) {
        // Must come before the kill, since the threads and files under /proc go with the process.
        run.doing = ThreadsAndFiles(p.processId()) + Stacks(p.processId());
        p.kill();
        p.waitForFinished(10000);
    }
    run.output = p.readAll().toStdString();
    // A program killed above counts as crashed too; ended tells the two apart, which is why the
    // message asks for ended first.
    run.crashed = p.exitStatus() != QProcess::NormalExit;
    run.exitCode = p.exitCode();
    return run;
}

std::ostream& operator<<(std::ostream& os, const StartRun& run)
{
    os << "WDL_CE, " << run.what << ": ";
    if (!run.started)
        os << "did not start";
    else if (!run.ended)
        os << "did not end within " << run.boundMs / 1000 << " s";
    else if (run.crashed)
        os << "crashed";
    else
        os << "ended with " << run.exitCode;
    // The last 60 lines of what it wrote.
    std::vector<std::string> lines;
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    os << "\n--- its output" << (lines.size() > 60 ? " (the last 60 lines)" : "") << " ---\n";
    // Of 75 lines, for example, the first 15 are left out; 60 or fewer are shown whole.
    for (size_t i = lines.size() > 60 ? lines.size() - 60 : 0; i < lines.size(); ++i)
        os << lines[i] << "\n";
    if (!run.doing.empty())
        os << "--- what it was doing ---\n" << run.doing;
    return os;
}
