#pragma once
// Another program's connection holding an SQLite file (the database, the registry) in an
// exclusive transaction, as an sqlite3 shell does after "BEGIN EXCLUSIVE;", until Release
// or until latestMs have passed.
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class StoreHolder {
public:
    StoreHolder(const std::string& file, int latestMs)
    {
        std::unique_lock lock(m_mutex);
        m_thread = std::thread([this, file, latestMs] { Hold(file, latestMs); });
        m_changed.wait(lock, [this] { return m_state != State::Starting; });
    }
    ~StoreHolder() { Release(); }
    bool Holding()
    {
        std::lock_guard lock(m_mutex);
        return m_state == State::Holding;
    }
    // Whether it let go at its latest time, not by Release.
    bool LetGoByItself()
    {
        std::lock_guard lock(m_mutex);
        return m_byItself;
    }
    void Release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_release = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    enum class State { Starting, Holding, Done };

    void Hold(const std::string& file, int latestMs)
    {
        sqlite3* db = nullptr;
        const bool held = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                          sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        std::unique_lock lock(m_mutex);
        m_state = held ? State::Holding : State::Done;
        m_changed.notify_all();
        if (held)
            m_byItself = !m_changed.wait_for(lock, std::chrono::milliseconds(latestMs), [this] { return m_release; });
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        m_state = State::Done;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    State m_state = State::Starting;
    bool m_release = false;
    bool m_byItself = false;
};
