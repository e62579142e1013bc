// The alias list shared by every running shell: a definition made in one shell is seen by
// another at once, and shells changing the list at the same time lose nothing. Names carry
// this test process's id so that other tests running meanwhile cannot collide with them,
// and every test removes what it defined.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/run_kiv.h"

namespace {

// A shell whose standard input is fed line by line while it runs.
class LiveShell {
  public:
    explicit LiveShell(const std::string& args) {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        HANDLE inR = nullptr, outW = nullptr;
        CreatePipe(&inR, &in_, &sa, 0);
        CreatePipe(&out_, &outW, &sa, 0);
        SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = inR;
        si.hStdOutput = outW;
        si.hStdError = outW;
        std::string cmd = std::string("\"").append(BinDir()).append("kiv.exe\" ").append(args);
        std::string cwd = ScratchDir();
        PROCESS_INFORMATION pi{};
        started_ = CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, cwd.c_str(), &si, &pi);
        CloseHandle(inR);
        CloseHandle(outW);
        if (started_) {
            process_ = pi.hProcess;
            CloseHandle(pi.hThread);
        }
        reader_ = std::thread([this] {
            char buf[4096];
            DWORD n = 0;
            while (ReadFile(out_, buf, sizeof buf, &n, nullptr) && n > 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                output_.append(buf, n);
            }
        });
    }
    ~LiveShell() {
        Finish();
        if (reader_.joinable()) reader_.join();
        CloseHandle(out_);
    }

    bool started() const { return started_ != 0; }

    void Send(const std::string& line) {
        std::string text = line + "\r\n";
        DWORD n = 0;
        WriteFile(in_, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
    }

    /// Waits until the output holds `marker` after what was already seen.
    bool WaitFor(const std::string& marker, int timeoutMs = 20000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                size_t at = output_.find(marker, seen_);
                if (at != std::string::npos) {
                    seen_ = at + marker.size();
                    return true;
                }
            }
            Sleep(20);
        }
        return false;
    }

    std::string Output() {
        std::lock_guard<std::mutex> lock(mutex_);
        return output_;
    }

    /// Ends its input and waits for it; returns its exit code (-1 if it had to be killed).
    int Finish() {
        if (in_ != nullptr) {
            CloseHandle(in_);
            in_ = nullptr;
        }
        if (process_ == nullptr) return -1;
        int code = -1;
        if (WaitForSingleObject(process_, 20000) == WAIT_OBJECT_0) {
            DWORD c = 0;
            GetExitCodeProcess(process_, &c);
            code = static_cast<int>(c);
        } else {
            TerminateProcess(process_, 99);
        }
        CloseHandle(process_);
        process_ = nullptr;
        return code;
    }

  private:
    HANDLE in_ = nullptr;
    HANDLE out_ = nullptr;
    HANDLE process_ = nullptr;
    BOOL started_ = FALSE;
    std::thread reader_;
    std::mutex mutex_;
    std::string output_;
    size_t seen_ = 0;
};

std::string Tag() { return std::to_string(GetCurrentProcessId()); }

// True when `text` holds `line` as a whole output line (it may follow a prompt).
bool HasLine(const std::string& text, const std::string& line) {
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        if (at == 0 || text[at - 1] == '\n' || text[at - 1] == ']') return true;
    }
    return false;
}

TEST(SharedListsTest, AliasDefinedInOneShellIsSeenByAnotherAtOnce) {
    const std::string a = "kivsa" + Tag();
    const std::string b = "kivsb" + Tag();
    LiveShell first("");
    ASSERT_TRUE(first.started());
    first.Send("alias " + a + "=defined in the first shell");
    first.Send("echo first-ready");
    ASSERT_TRUE(first.WaitFor("first-ready\r\n")) << first.Output();

    // While the first shell runs, a second one sees the alias and defines one of its own.
    RunResult second = RunKiv("", WithInput("alias " + a + "\r\nalias " + b + "=from the second\r\nexit\r\n"));
    EXPECT_NE(second.out.find("defined in the first shell\r\n"), std::string::npos) << second.out << second.err;

    first.Send("alias " + b);
    first.Send("echo first-done");
    EXPECT_TRUE(first.WaitFor("first-done\r\n")) << first.Output();
    EXPECT_NE(first.Output().find("from the second\r\n"), std::string::npos) << first.Output();

    // A private list sees none of it.
    RunResult local = RunKiv("/LA", WithInput("alias " + a + "\r\nexit\r\n"));
    EXPECT_NE(local.err.find("Not an alias"), std::string::npos) << local.out << local.err;

    first.Send("unalias " + a + " " + b);
    first.Send("exit");
    EXPECT_EQ(first.Finish(), 0);
}

TEST(SharedListsTest, SecondShellShowsItsNumberInThePrompt) {
    LiveShell first("");
    ASSERT_TRUE(first.started());
    first.Send("set PROMPT=#$Z#");
    first.Send("echo first-ready");
    ASSERT_TRUE(first.WaitFor("first-ready\r\n")) << first.Output();
    const std::string seen = first.Output();
    const size_t open = seen.rfind('#', seen.rfind('#') - 1);
    ASSERT_NE(open, std::string::npos) << seen;
    const int own = std::atoi(seen.c_str() + open + 1);
    // With no other shell running the first is number 0 and the next one 1.
    RunOptions o;
    o.input = "echo second\r\nexit\r\n";
    o.extraEnv = "PROMPT=#$Z#";
    RunResult second = RunKiv("", o);
    EXPECT_NE(second.out.find("#" + std::to_string(own + 1) + "#second\r\n"), std::string::npos) << own << second.out;
    first.Send("exit");
    EXPECT_EQ(first.Finish(), 0);
}

TEST(SharedListsTest, ConcurrentChangesLoseNothing) {
    constexpr int Shells = 5;
    constexpr int PerShell = 120;
    const std::string tag = Tag();
    auto name = [&](int s, int i) {
        return std::string("kivst").append(tag).append("s").append(std::to_string(s)).append("n").append(std::to_string(i));
    };
    auto value = [](int s, int i) {
        return std::string("v").append(std::to_string(s)).append(".").append(std::to_string(i)).append(".").append(i % 7, 'x');
    };

    // The list lives while some shell holds it: this one stays for the whole test.
    LiveShell holder("");
    ASSERT_TRUE(holder.started());
    holder.Send("echo holder-ready");
    ASSERT_TRUE(holder.WaitFor("holder-ready\r\n")) << holder.Output();

    // Each shell defines its names, then removes every even one.
    std::vector<std::thread> workers;
    std::vector<RunResult> results(Shells);
    for (int s = 0; s < Shells; ++s) {
        std::string input;
        for (int i = 0; i < PerShell; ++i) input += "alias " + name(s, i) + "=" + value(s, i) + "\r\n";
        for (int i = 0; i < PerShell; i += 2) input += "unalias " + name(s, i) + "\r\n";
        input += "exit\r\n";
        workers.emplace_back([&results, s, input] {
            RunOptions o;
            o.input = input;
            o.timeoutMs = 120000;
            results[s] = RunKiv("", o);
        });
    }
    for (std::thread& t : workers) t.join();
    for (int s = 0; s < Shells; ++s) {
        EXPECT_FALSE(results[s].timedOut) << s;
        EXPECT_EQ(results[s].err, "") << s;
    }

    holder.Send("alias");
    holder.Send("echo listed");
    ASSERT_TRUE(holder.WaitFor("listed\r\n")) << holder.Output();
    const std::string listing = holder.Output();
    int present = 0;
    for (int s = 0; s < Shells; ++s) {
        for (int i = 0; i < PerShell; ++i) {
            if (i % 2 == 0) {
                EXPECT_EQ(listing.find(name(s, i) + "="), std::string::npos) << "removed entry is back: " << name(s, i);
            } else {
                const bool found = HasLine(listing, name(s, i) + "=" + value(s, i) + "\r\n");
                EXPECT_TRUE(found) << "lost or damaged: " << name(s, i);
                present += found;
            }
        }
    }
    EXPECT_EQ(present, Shells * PerShell / 2);
    // Remove in small groups: a command line holds at most 1023 characters.
    std::string group = "unalias /q";
    for (int s = 0; s < Shells; ++s) {
        for (int i = 1; i < PerShell; i += 2) {
            group += " " + name(s, i);
            if (group.size() > 800) {
                holder.Send(group);
                group = "unalias /q";
            }
        }
    }
    holder.Send(group);
    holder.Send("exit");
    EXPECT_EQ(holder.Finish(), 0);
}

} // namespace
