/*
 * Stands in for a serial printer and checks what it was sent. The constructor starts a thread that
 * moves data from the pseudo-terminal into m_bytes, Received waits for that buffer to settle and
 * returns a copy, and ExpectGolden compares such a string with a stored file. m_mutex guards
 * m_bytes between the thread and the caller.
 */
#include "PrinterPeer.h"

#include "TestDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

PrinterPeer::PrinterPeer(int comNumber)
{
    if (!m_pty.ok())
        return;
    m_pty.UsePort(comNumber);
    m_thread = std::thread([this] {
        while (!m_stop) {
            // Read before taking the lock, so that Received can check the size while this call
            // waits for data.
            std::string chunk = m_pty.Read(1 << 16, 50);
            if (!chunk.empty()) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_bytes += chunk;
            }
        }
    });
}

PrinterPeer::~PrinterPeer()
{
    m_stop = true;
    // The thread uses the other members, so it must end before they are destroyed. It was never
    // started if the pair failed.
    if (m_thread.joinable())
        m_thread.join();
}

std::string PrinterPeer::Received()
{
    // The job has returned and its port is drained: what is still on its way arrives
    // within moments. Wait until the count stayed the same for half a second (a loaded
    // machine may hold the reading thread back for a while).
    size_t last = size_t(-1);
    int quiet = 0;
    // The first round never matches size_t(-1), so a silent line takes six rounds, about 0.6 s;
    // steady traffic ends after 400, about 40 s.
    for (int i = 0; i < 400 && quiet < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::lock_guard<std::mutex> lock(m_mutex);
        quiet = m_bytes.size() == last ? quiet + 1 : 0;
        last = m_bytes.size();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
}

namespace {

// A file that cannot be opened gives an empty string, so non-empty output without a golden file
// fails as "golden 0".
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

void ExpectGolden(const std::string& name, const std::string& bytes)
{
    const std::string path = std::string(WDL_TEST_SOURCE_DIR) + "/wdl_ce_reports/golden/" + name;
    if (std::getenv("WDL_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return;
    }
    const std::string expected = ReadAll(path);
    if (bytes == expected)
        return;
    std::filesystem::create_directories(ArtifactDir());
    std::ofstream(ArtifactDir() + "/" + name, std::ios::binary) << bytes;
    std::istringstream a(bytes), e(expected);
    std::string la, le;
    int line = 1;
    while (std::getline(a, la) && std::getline(e, le) && la == le)
        ++line;
    ADD_FAILURE() << name << ": " << bytes.size() << " bytes, golden " << expected.size() << "; first difference on line "
                  << line << "\n  got:    " << la << "\n  golden: " << le;
}
