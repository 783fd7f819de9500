// The piece-number lookup client against a lookup server on loopback.
#include "AppProfile.h"
#include "DatFile.h"
#include "LookupClient.h"
#include "LoopbackServer.h"
#include "Schema.h"
#include "Settings.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

void PrintTo(const CString& s, std::ostream* os) { *os << '"' << s.ToUtf8() << '"'; }

namespace {

// A log reply of 60 characters (Windows-1250): every field filled.
//                        0     6 8 10 13 161719   24 27   32 34 36 39
const std::string kLogReply =
    std::string("000123SMVI  7III") + "A" + "12" + " 4.50" + " 32" + " 0.25" + "AB" + " 2" + "  1" + "P" +
    "Pozn\xe8mka 12345678   ";

class LookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Profile::WriteProfileString(L"Internet", L"IP", L"127.0.0.1");
        client.SetUi({[this](const CString& t) { shown.push_back(L"box:" + t); },
                      [this](const CString& t) { shown.push_back(L"warn:" + t); },
                      [this](bool on) { cursor.push_back(on); }});
        client.SetTimeout(2000);
        client.SetSettleTime(50);
    }

    LookupResult Ask(const ServerScript& script, LookupKind kind, long number = 123, std::string* request = nullptr)
    {
        LoopbackServer server(script);
        EXPECT_TRUE(server.ok());
        client.SetPort(server.port());
        LookupResult r = client.Lookup(number, kind);
        EXPECT_EQ(client.Socket(), nullptr); // released after every lookup
        if (request)
            *request = server.Request();
        return r;
    }

    TestDevice dev;
    CLookupClient client;
    std::vector<CString> shown;
    std::vector<bool> cursor;
};

} // namespace

TEST_F(LookupTest, ReplyLengthDecidesWhetherThePieceExists)
{
    struct Case { LookupKind kind; int length; LookupStatus expect; };
    const Case cases[] = {
        {LookupKind::Logs, 39, LookupStatus::NotFound},
        {LookupKind::Logs, 40, LookupStatus::Found},
        {LookupKind::Poles, 38, LookupStatus::NotFound},
        {LookupKind::Poles, 39, LookupStatus::Found},
        {LookupKind::Stacked, 39, LookupStatus::Found},
        {LookupKind::Sawn, 38, LookupStatus::NotFound},
        {LookupKind::Logs, 0, LookupStatus::NotFound}, // closed without a reply
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " length " << c.length);
        shown.clear();
        LookupResult r = Ask({{kLogReply.substr(0, size_t(c.length))}}, c.kind);
        EXPECT_EQ(r.status, c.expect);
        EXPECT_EQ(r.rawLength, c.length);
        if (c.expect == LookupStatus::NotFound) {
            EXPECT_EQ(shown, std::vector<CString>{L"warn:Číslo neexistuje!"});
            EXPECT_TRUE(r.fields.empty());
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
    // 40 characters on the log screen: Poznamka is the one character at 39.
    LookupResult r = Ask({{kLogReply.substr(0, 40)}}, LookupKind::Logs);
    ASSERT_NE(r.Field(L"Poznamka"), nullptr);
    EXPECT_EQ(r.Field(L"Poznamka")->text, L"P");
}

TEST_F(LookupTest, FieldsByPositionWithCodePageAndNumbers)
{
    // Log reply with a line end: the line end counts, but is no part of a field.
    LookupResult r = Ask({{kLogReply + "\r\n"}}, LookupKind::Logs);
    ASSERT_EQ(r.status, LookupStatus::Found);
    EXPECT_EQ(r.rawLength, 62);
    // Numbers go into their columns through the one fixed-point parser.
    auto value = [](const CVellDBDataset& table, const LookupField& f) {
        CVellDBField column = table.m_pFields[table.FindField(f.column)];
        DatFile::SetFieldFromText(&column, f.text);
        return column.GetLValue();
    };
    struct Want { const wchar_t* column; const wchar_t* text; long value; };
    const Want logs[] = {
        {L"Drevina", L"SM", 0}, {L"Sortiment", L"VI", 0}, {L"CisSort", L"  7", 7},
        {L"Akost", L"III", 0}, {L"Druh", L"A", 0}, {L"HrSt", L"12", 0},
        {L"Dlzka", L" 4.50", 450}, {L"Priemer", L" 32", 32}, {L"Kubatura", L" 0.25", 25},
        {L"Odkor", L"AB", 0}, {L"Cast", L" 2", 2}, {L"Pocet", L"  1", 1},
        {L"Poznamka", L"PPoznčmka 12345678   ", 0},
    };
    ASSERT_EQ(r.fields.size(), std::size(logs));
    for (const Want& w : logs) {
        SCOPED_TRACE(CString(w.column).ToUtf8());
        const LookupField* f = r.Field(w.column);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->text, w.text);
        if (f->number) {
            EXPECT_EQ(value(theVyrezy, *f), w.value);
        }
    }

    // A pole reply is the log layout one character earlier, without Druh, HrSt,
    // Dlzka and Priemer.
    r = Ask({{kLogReply.substr(1)}}, LookupKind::Poles);
    ASSERT_EQ(r.status, LookupStatus::Found);
    EXPECT_EQ(r.fields.size(), 9u);
    EXPECT_EQ(r.Field(L"Drevina")->text, L"SM");
    EXPECT_EQ(value(theTyce, *r.Field(L"Kubatura")), 25);
    EXPECT_EQ(r.Field(L"Dlzka"), nullptr);
    EXPECT_EQ(r.Field(L"Druh"), nullptr);
    EXPECT_EQ(r.Field(L"Poznamka")->text, L"PPoznčmka 12345678   ");

    // Stacked wood and sawn timber learn only that the piece exists.
    EXPECT_TRUE(Ask({{kLogReply}}, LookupKind::Sawn).fields.empty());
}

TEST_F(LookupTest, RequestIsTheBareNumber)
{
    const std::pair<long, std::string> cases[] = {{0, "0"}, {123, "123"}, {2147483647L, "2147483647"}};
    for (const auto& [number, bytes] : cases) {
        std::string request;
        Ask({{kLogReply}}, LookupKind::Logs, number, &request);
        EXPECT_EQ(request, bytes);
    }
}

TEST_F(LookupTest, ReplyInSeveralWritesIsAssembledUntilAPause)
{
    // Writes that follow one another within the pause make one reply; the pause after
    // the last one ends it, long before the deadline, on a connection the server keeps
    // open too.
    client.SetSettleTime(1000);
    client.SetTimeout(60000);
    LookupResult r = Ask({{kLogReply.substr(0, 20), kLogReply.substr(20, 25)}, 20}, LookupKind::Logs);
    EXPECT_EQ(r.status, LookupStatus::Found);
    EXPECT_EQ(r.rawLength, 45);
    EXPECT_EQ(r.Field(L"Poznamka")->text, L"PPoznč");
    r = Ask({{kLogReply.substr(0, 30), kLogReply.substr(30)}, 20, true}, LookupKind::Logs);
    EXPECT_EQ(r.status, LookupStatus::Found);
    EXPECT_EQ(r.rawLength, int(kLogReply.size()));

    // A short "not found" reply on a connection that stays open.
    client.SetSettleTime(50);
    for (LookupKind kind : {LookupKind::Logs, LookupKind::Poles, LookupKind::Stacked, LookupKind::Sawn}) {
        shown.clear();
        r = Ask({{"0"}, 0, true}, kind);
        EXPECT_EQ(r.status, LookupStatus::NotFound);
        EXPECT_EQ(r.rawLength, 1);
        EXPECT_EQ(shown, std::vector<CString>{L"warn:Číslo neexistuje!"});
    }
    // A reset after part of a reply: the part is the reply.
    EXPECT_EQ(Ask({{"00012"}, 0, false, true}, LookupKind::Logs).status, LookupStatus::NotFound);
}

TEST_F(LookupTest, NetworkFailuresAreConnectionErrorsThatKeepTheNumber)
{
    client.SetTimeout(200);
    struct Case { const char* what; ServerScript script; };
    const Case cases[] = {
        {"silence", {{}, 0, true}},
        {"reset before any reply", {{}, 0, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        LookupResult r = Ask(c.script, LookupKind::Logs);
        EXPECT_EQ(r.status, LookupStatus::ConnectionError);
        EXPECT_EQ(shown, std::vector<CString>{L"box:Cannot connect to socket"});
    }

    // Nobody listens.
    shown.clear();
    cursor.clear();
    client.SetPort(UnusedPort());
    EXPECT_EQ(client.Lookup(5, LookupKind::Poles).status, LookupStatus::ConnectionError);
    EXPECT_EQ(shown, std::vector<CString>{L"box:Cannot connect to socket"});
    EXPECT_EQ(client.Socket(), nullptr);
    ASSERT_FALSE(cursor.empty());
    EXPECT_FALSE(cursor.back()); // normal cursor again
}

TEST_F(LookupTest, ServerAddressComesFromTheProfile)
{
    // Without the key the lookup goes to the installation default of the settings.
    platform::Profile::WriteProfileString(L"Internet", L"IP", nullptr);
    EXPECT_EQ(settings::GetLookupServer(), CString(settings::kDefaultLookupAddress));

    LoopbackServer server({{kLogReply}});
    client.SetPort(server.port());
    platform::Profile::WriteProfileString(L"Internet", L"IP", L"localhost");
    EXPECT_EQ(client.Lookup(1, LookupKind::Logs).status, LookupStatus::Found);
}
