// One check of one link against our own server ends in exactly the status,
// text and icon offset of the classification tables, also for answers that
// never come, bad addresses and servers that trickle; what a server sends
// reaches the text without its control characters.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "core/check/CheckClassification.h"
#include "core/net/CurlErrorTable.h"
#include "core/net/HttpClient.h"
#include "support/TestHttpServer.h"

using namespace std::chrono_literals;

namespace {

CheckOutcome CheckUrl(const std::string& strUrl, std::chrono::milliseconds timeout = 5s)
{
    return ClassifyCheck(CHttpClient::ForThisThread().Check(strUrl, timeout));
}

struct Row {
    const char* m_pszPath;
    LinkStatus m_nStatus;
    int m_nIconOffset;
    const char* m_pszText; // the text, or its start when it names the port
};

} // namespace

class HttpCheck : public ::testing::Test {
protected:
    CTestHttpServer m_server;
};

TEST_F(HttpCheck, EveryAnswerIsClassifiedByTheTables)
{
    const Row rows[] = {
        {"/200", StatusValid, 8, "Link is valid."},
        {"/301", StatusValid, 8, "Link is valid."},
        {"/302", StatusValid, 8, "Link is valid."},
        {"/303", StatusValid, 8, "Link is valid."},
        {"/302-no-location", StatusMoved, 28, "HTTP status code 302 (Redirect or Content Moved.) was received."},
        {"/401", StatusAuthRequired, 20, "HTTP status code 401 (Access Denied) was received."},
        {"/403", StatusPartiallyValid, 32, "HTTP status code 403 (File Not Found, or Access Forbidden) was received."},
        {"/404", StatusPartiallyValid, 32, "HTTP status code 404 (File Not Found, or Access Forbidden) was received."},
        {"/500", StatusUnverified, 12, "HTTP status code 500 (Server Error) was received."},
        {"/503", StatusUnverified, 12, "HTTP status code 503 (Server Overloaded or Too Busy) was received."},
        {"/418", StatusUnverified, 12, "Unexpected HTTP status code 418 was received"},
        {"/close", StatusBroken, 4, "Unable to connect to the server."},
        {"/reset", StatusBroken, 4, "Unable to connect to the server."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_pszPath);
        const CheckOutcome outcome = CheckUrl(m_server.Url(row.m_pszPath));
        EXPECT_EQ(outcome.m_nStatus, row.m_nStatus);
        EXPECT_EQ(outcome.IconOffset(), row.m_nIconOffset);
        EXPECT_EQ(outcome.m_strText, row.m_pszText);
    }
}

TEST_F(HttpCheck, AnUnfollowableRedirectIsMovedWithItsLocation)
{
    const CheckOutcome outcome = CheckUrl(m_server.Url("/302-unfollowable"));
    EXPECT_EQ(outcome.m_nStatus, StatusMoved);
    EXPECT_EQ(outcome.m_strText, "HTTP status code 302 (Redirect or Content Moved to "
                                 "\"mailto:nobody@example.invalid\")was received.");
}

TEST_F(HttpCheck, ControlCharactersOfALocationDoNotReachTheText)
{
    // A hostile server's escape sequences and line ends show as U+FFFD.
    m_server.ServeResponse("/hostile", {.m_nStatus = 301,
                                        .m_headers = {{"Location", "mailto:x@example.invalid\x1b[2J\rFake\x07\x7f"}},
                                        .m_strBody = {}});
    const CheckOutcome outcome = CheckUrl(m_server.Url("/hostile"));
    EXPECT_EQ(outcome.m_nStatus, StatusMoved);
    EXPECT_EQ(outcome.m_strText, "HTTP status code 301 (Redirect or Content Moved to "
                                 "\"mailto:x@example.invalid\xEF\xBF\xBD[2J\xEF\xBF\xBD" "Fake\xEF\xBF\xBD\xEF\xBF\xBD\")"
                                 "was received.");
}

TEST_F(HttpCheck, ARedirectLoopAndANonHttpAnswerAreUnverified)
{
    const CheckOutcome loop = CheckUrl(m_server.Url("/loop"));
    EXPECT_EQ(loop.m_nStatus, StatusUnverified);
    EXPECT_EQ(loop.m_strText.rfind("Error 12156: ", 0), 0u) << loop.m_strText;
    const CheckOutcome notHttp = CheckUrl(m_server.Url("/not-http"));
    EXPECT_EQ(notHttp.m_nStatus, StatusUnverified);
    EXPECT_EQ(notHttp.m_strText.rfind("Error 12152: ", 0), 0u) << notHttp.m_strText;
}

TEST_F(HttpCheck, AnswerWithEndlessHeadersIsNotVerifiableRatherThanBroken)
{
    // The server is up and answered: a favourite on it must never be
    // offered for deletion as broken.
    const CheckOutcome outcome = CheckUrl(m_server.Url("/huge-headers"));
    EXPECT_EQ(outcome.m_nStatus, StatusUnverified) << outcome.m_strText;
    EXPECT_EQ(outcome.m_strText.rfind("Error 12152: ", 0), 0u) << outcome.m_strText;
}

TEST_F(HttpCheck, AnInternetErrorWithoutATextOfItsOwnNamesOnlyItsNumber)
{
    // The system has no message for the Internet error range, so the quotes
    // of the text stay empty, whatever the library said about the failure.
    EXPECT_EQ(CheckUrl(m_server.Url("/loop")).m_strText,
              "Error 12156: \"\" Occured.  Please see the documentation for further information.");
    EXPECT_EQ(CheckUrl(m_server.Url("/not-http")).m_strText,
              "Error 12152: \"\" Occured.  Please see the documentation for further information.");
    EXPECT_EQ(CheckUrl("gopher://127.0.0.1/").m_strText,
              "Error 12006: \"\" Occured.  Please see the documentation for further information.");
}

TEST_F(HttpCheck, SilentAndTricklingServersEndAtTheTimeout)
{
    for (const char* pszPath : {"/hang", "/slow-headers"}) {
        SCOPED_TRACE(pszPath);
        const auto start = std::chrono::steady_clock::now();
        const CheckOutcome outcome = CheckUrl(m_server.Url(pszPath), 800ms);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(outcome.m_nStatus, StatusUnverified);
        EXPECT_EQ(outcome.m_strText, "A timeout occured while trying to connect to the site.");
        EXPECT_LT(elapsed, 5s);
    }
}

TEST_F(HttpCheck, ALargeBodyIsNeverRead)
{
    const auto start = std::chrono::steady_clock::now();
    const CheckOutcome outcome = CheckUrl(m_server.Url("/large"));
    EXPECT_EQ(outcome.m_nStatus, StatusValid);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(HttpCheckBadInput, MalformedUrlsEndInAStatusAndAText)
{
    // None of these may reach a server other than 127.0.0.1: they fail
    // before any connection, or are refused by the loopback port 1.
    const std::string strLong = "http://127.0.0.1:1/" + std::string(4096 - 19, 'a');
    for (const std::string& strUrl : {std::string(), std::string("not a url"), std::string("http://"),
                                       std::string("gopher://127.0.0.1/"), std::string("http://127.0.0.1:1/a b"),
                                       strLong, std::string("http://user:secret@127.0.0.1:1/")}) {
        SCOPED_TRACE(strUrl.substr(0, 40));
        const CheckOutcome outcome = CheckUrl(strUrl, 2s);
        EXPECT_NE(outcome.m_nStatus, StatusValid);
        EXPECT_FALSE(outcome.m_strText.empty());
    }
    EXPECT_EQ(CheckUrl("gopher://127.0.0.1/").m_nStatus, StatusUnverified);
    EXPECT_EQ(CheckUrl("http://127.0.0.1:1/").m_strText, "Unable to connect to the server.");
}

TEST(InternetErrorTable, NamedErrorsHaveTheirTextsAndStatuses)
{
    auto classify = [](std::uint32_t dwError) {
        HttpCheckResult result;
        result.m_dwError = dwError;
        return ClassifyCheck(result);
    };
    EXPECT_EQ(classify(12007).m_strText, "The hostname could not be resolved (server not found).");
    EXPECT_EQ(classify(12007).m_nStatus, StatusBroken);
    EXPECT_EQ(classify(12002).m_nStatus, StatusUnverified);
    EXPECT_EQ(classify(12003).m_strText, "An unexpected status message or code was received.");
    for (std::uint32_t dwError : {12013u, 12014u, 12015u, 12054u}) {
        EXPECT_EQ(classify(dwError).m_strText, "This URL requires login information.");
        EXPECT_EQ(classify(dwError).IconOffset(), 20);
    }
    for (std::uint32_t dwError : {12029u, 12030u, 12031u})
        EXPECT_EQ(classify(dwError).m_nStatus, StatusBroken);
    HttpCheckResult noStatus;
    EXPECT_EQ(ClassifyCheck(noStatus).m_strText, "Unable to get HTTP status code.");
}

TEST(CurlErrorTable, EachLibcurlResultMapsToItsInternetError)
{
    const std::pair<CURLcode, std::uint32_t> rows[] = {
        {CURLE_COULDNT_RESOLVE_HOST, 12007}, {CURLE_COULDNT_RESOLVE_PROXY, 12007},
        {CURLE_COULDNT_CONNECT, 12029},      {CURLE_GOT_NOTHING, 12030},
        {CURLE_RECV_ERROR, 12031},           {CURLE_OPERATION_TIMEDOUT, 12002},
        {CURLE_LOGIN_DENIED, 12015},         {CURLE_URL_MALFORMAT, 12005},
        {CURLE_UNSUPPORTED_PROTOCOL, 12006}, {CURLE_PEER_FAILED_VERIFICATION, 12045},
        {CURLE_TOO_MANY_REDIRECTS, 12156},   {CURLE_OUT_OF_MEMORY, 12004},
    };
    for (auto [nCode, dwError] : rows)
        EXPECT_EQ(std::uint32_t(InternetErrorFromCurl(nCode)), dwError) << curl_easy_strerror(nCode);
    // Each libcurl result appears at most once in the table.
    std::set<int> seen;
    for (const CurlErrorRow& row : CurlErrorTable())
        EXPECT_TRUE(seen.insert(int(row.m_nCode)).second) << row.m_nCode;
}
