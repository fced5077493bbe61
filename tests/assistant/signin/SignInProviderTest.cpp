// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: Apache-2.0
#include "assistant/signin/SignInProvider.h"

#include <gmock/gmock.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "foundation/Deployment.h"
#include "support/CapturedLog.h"
#include "support/RawHttp.h"
#include "support/TemporaryFolder.h"

namespace velmora {
namespace {

using nlohmann::json;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using tests::Answer;

const std::string kUri = "&redirect_uri=http://localhost/";
const std::string kVelmora = "client_id=velmora&client_secret=a%26%20secret";
const std::string kOther = "client_id=other&client_secret=b";
// "velmora:a%26+secret", with the parts encoded as a form's values are.
const std::string kBasic = "Authorization: Basic dmVsbW9yYTphJTI2K3NlY3JldA==\r\n";

class SignInProviderTest : public ::testing::Test {
 protected:
  SignInProviderTest()
      : m_provider({.listener = {.requestsASecond = 1e6,
                                 .burst = 1e6,
                                 .clock =
                                     [this] {
                                       return std::chrono::system_clock::time_point(
                                           std::chrono::seconds(m_now));
                                     }},
                    .clients = {{"velmora", "a& secret", "Velm<o>ra", "http://localhost/"},
                                {"other", "b", "Other", "http://localhost/"}}}) {
    m_provider.start();
  }

  [[nodiscard]] Answer ask(const std::string &query) const { return get("/authorize?" + query); }
  [[nodiscard]] Answer get(const std::string &target) const { return tests::get(m_provider.port(), target); }
  [[nodiscard]] Answer post(const std::string &path, const std::string &form,
                            const std::string &fields = {}) const {
    return tests::post(m_provider.port(), path, form, fields);
  }
  /// The secret in a consent page.
  [[nodiscard]] std::string consent(const std::string &more = {}) const {
    const Answer page = ask("client_id=velmora&scope=assistant&response_type=code" + kUri + more);
    EXPECT_EQ(page.status, 200);
    const std::string mark = "name=\"consent\" value=\"";
    return page.body.substr(page.body.find(mark) + mark.size(), 43);
  }
  [[nodiscard]] std::string code() const {
    const std::string location = post("/authorize", "decision=allow&consent=" + consent()).field("Location");
    EXPECT_THAT(location, MatchesRegex("http://localhost/\\?code=[A-Za-z0-9_-]{43}"));
    return location.substr(location.find('=') + 1);
  }
  [[nodiscard]] Answer exchange(const std::string &code, const std::string &client = kVelmora) const {
    return post("/token", client + "&grant_type=authorization_code&code=" + code + kUri);
  }
  [[nodiscard]] Answer refresh(const json &tokens, const std::string &client = kVelmora) const {
    return post("/token", client + "&grant_type=refresh_token&refresh_token=" +
                              tokens.at("refresh_token").get<std::string>());
  }
  [[nodiscard]] json signIn() const { return json::parse(exchange(code()).body); }
  [[nodiscard]] bool isLive(const json &tokens) {
    return m_provider.isLive(tokens.at("access_token").get<std::string>());
  }
  static std::string errorOf(const Answer &answer) {
    return json::parse(answer.body, nullptr, false).value("error", "none");
  }

  const tests::CapturedLog m_log;
  std::atomic<std::int64_t> m_now{1'000'000};
  SignInProvider m_provider;
};

TEST_F(SignInProviderTest, TellsWhoSignsInWhetherTheirVoiceIsKept) {
  const std::string query = "client_id=velmora&scope=assistant&response_type=code" + kUri;
  EXPECT_THAT(ask(query).body, HasSubstr("does not leave it and is not kept."));
  SignInProvider recording(
      {.clients = {{"velmora", "s", "Velmora", "http://localhost/"}}, .isRecorded = true});
  recording.start();
  EXPECT_THAT(tests::get(recording.port(), "/authorize?" + query).body,
              HasSubstr("does not leave it and is recorded on it"));
}

TEST_F(SignInProviderTest, AsksInTheLanguageOfTheUser) {
  const struct {
    const char *languages;
    const char *asks;
  } cases[] = {{"de", "lang=\"de\""},
               {"de-AT,de;q=0.9,en;q=0.8", "lang=\"de\""},
               {"en-US,de;q=0.9", "lang=\"en\""},
               {"deu", "lang=\"en\""},
               {"", "lang=\"en\""},
               {"-,;", "lang=\"en\""}};
  for (const auto &[languages, asks] : cases) {
    const Answer page =
        tests::get(m_provider.port(), "/authorize?client_id=velmora&response_type=code" + kUri,
                   std::string("Accept-Language: ") + languages + "\r\n");
    EXPECT_THAT(page.body, HasSubstr(asks)) << languages;
    EXPECT_THAT(page.body, HasSubstr("Velm&lt;o&gt;ra")) << languages;
  }
}

TEST_F(SignInProviderTest, AConsentLeadsToTokensThatAreGoodForAnHour) {
  const std::string paid = code();
  const Answer answer = exchange(paid);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.field("Content-Type"), "application/json");
  EXPECT_EQ(answer.field("Cache-Control"), "no-store");
  const json tokens = json::parse(answer.body);
  EXPECT_EQ(tokens.at("token_type"), "Bearer");
  EXPECT_EQ(tokens.at("expires_in"), 3600);
  const std::string access = tokens.at("access_token");
  const std::string refreshToken = tokens.at("refresh_token");
  EXPECT_THAT(access, MatchesRegex("[A-Za-z0-9_-]{43}"));
  EXPECT_THAT(refreshToken, MatchesRegex("[A-Za-z0-9_-]{43}"));
  m_now += 3599;
  EXPECT_TRUE(isLive(tokens));
  m_now += 1;
  EXPECT_FALSE(isLive(tokens));
  // A refresh brings the same token back to life, however late.
  m_now += 1'000'000;
  const Answer refreshed = refresh(tokens);
  EXPECT_EQ(refreshed.status, 200);
  EXPECT_EQ(json::parse(refreshed.body).at("access_token"), access);
  EXPECT_TRUE(isLive(tokens));
  m_now += 3600;
  EXPECT_FALSE(isLive(tokens));
  for (const std::string &line : m_log.lines()) {
    for (const std::string &secret : {paid, access, refreshToken})
      EXPECT_EQ(line.find(secret), std::string::npos);
  }
}

TEST_F(SignInProviderTest, TheConsentPageIsSafeToShow) {
  const Answer page = ask("client_id=velmora&response_type=code" + kUri);
  EXPECT_THAT(page.body, AllOf(HasSubstr("Velm&lt;o&gt;ra"), ::testing::Not(HasSubstr("{{"))));
  EXPECT_THAT(page.field("Content-Security-Policy"),
              MatchesRegex("default-src 'none'; style-src 'sha256-[A-Za-z0-9+/=]{44}'; form-action 'self' "
                           "http://localhost/; frame-ancestors 'none'; base-uri 'none'"));
  EXPECT_EQ(page.field("Referrer-Policy"), "same-origin");
  EXPECT_EQ(page.field("Cache-Control"), "no-store");
}

TEST_F(SignInProviderTest, OnlyAKnownClientAtItsOwnAddressIsRedirectedTo) {
  const std::string known = "client_id=velmora&response_type=code";
  const struct {
    std::string query;
    int status;
    std::string location = {};
  } cases[] = {{known + "&redirect_uri=http%3A%2F%2Flocalhost%2F", 200},
               {known + kUri + "&unknown=1", 200},
               {known, 400},
               {"client_id=nobody&response_type=code" + kUri, 400},
               {"response_type=code" + kUri, 400},
               {known + "&redirect_uri=http://localhost", 400},
               {known + "&redirect_uri=http://localhost/x", 400},
               {known + "&redirect_uri=http://localhost/%00", 400},
               {known + "&redirect_uri=http://localhost.evil.example/", 400},
               {known + "&redirect_uri=https://evil.example/", 400},
               {known + "&redirect_uri=urn:ietf:wg:oauth:2.0:oob", 400},
               {known + kUri + kUri, 400},
               {known + kUri + "&state=%zz", 400},
               {known + kUri + "&state=%f", 400},
               {known + kUri + "&state=%ff", 400},
               {"client_id=velmora" + kUri + "&state=a%26b", 303,
                "http://localhost/?error=invalid_request&state=a%26b"},
               {"client_id=velmora" + kUri + "&state=%EF%BB%BFa", 303,
                "http://localhost/?error=invalid_request&state=%EF%BB%BFa"},
               {"client_id=velmora&response_type=token" + kUri, 303,
                "http://localhost/?error=unsupported_response_type"},
               {known + kUri + "&scope=everything", 303, "http://localhost/?error=invalid_scope"}};
  for (const auto &c : cases) {
    const Answer answer = ask(c.query);
    EXPECT_EQ(answer.status, c.status) << c.query;
    EXPECT_EQ(answer.field("Location"), c.location) << c.query;
    EXPECT_EQ(answer.body.empty(), c.status == 303) << c.query;
  }
}

TEST_F(SignInProviderTest, ADecisionCountsOnceAndOnlyFromItsPage) {
  const std::string refused = consent("&state=x%0Ay");
  EXPECT_EQ(post("/authorize", "decision=cancel&consent=" + refused).field("Location"),
            "http://localhost/?error=access_denied&state=x%0Ay");
  const std::string late = consent();
  m_now += 601;
  const std::string good = consent();
  const struct {
    std::string form;
    std::string fields = {};
    int status;
  } cases[] = {{"decision=allow&consent=" + refused, "", 403},
               {"decision=allow&consent=" + late, "", 403},
               {"decision=allow", "", 403},
               {"decision=allow&client_id=velmora&response_type=code" + kUri, "", 403},
               {"decision=allow&consent=" + good, "Origin: http://evil.example\r\n", 403},
               {"decision=perhaps&consent=" + good, "", 400},
               {"decision=allow&consent=%4&consent=" + good, "", 400},
               {"decision=allow&consent=" + good, "", 303},
               {"decision=allow&consent=" + good, "", 403}};
  for (const auto &c : cases) {
    const Answer answer = post("/authorize", c.form, c.fields);
    EXPECT_EQ(answer.status, c.status) << c.form << c.fields;
    EXPECT_EQ(answer.field("Location").empty(), c.status != 303);
  }
}

TEST_F(SignInProviderTest, ACodeIsGoodOnceForItsClientAndAddressWithinAMinute) {
  const std::string once = code();
  EXPECT_EQ(errorOf(exchange(once, kOther)), "invalid_grant");
  EXPECT_EQ(
      errorOf(post("/token",
                   kVelmora + "&grant_type=authorization_code&redirect_uri=http://localhost/x&code=" + once)),
      "invalid_grant");
  m_now += 59;
  const Answer first = exchange(once);
  ASSERT_EQ(first.status, 200);
  const json tokens = json::parse(first.body);
  EXPECT_TRUE(isLive(tokens));
  // Whoever comes second may be the one it was meant for.
  const Answer second = exchange(once);
  EXPECT_EQ(second.status, 400);
  EXPECT_EQ(errorOf(second), "invalid_grant");
  EXPECT_FALSE(isLive(tokens));
  EXPECT_EQ(errorOf(refresh(tokens)), "invalid_grant");

  const std::string late = code();
  m_now += 60;
  EXPECT_EQ(errorOf(exchange(late)), "invalid_grant");
}

TEST_F(SignInProviderTest, TheTokenEndpointRefusesWithTheProperError) {
  const std::string refresh = "&grant_type=refresh_token&refresh_token=";
  const struct {
    std::string form;
    std::string fields;
    int status;
    std::string error;
  } cases[] = {{"", "", 401, "invalid_client"},
               {"client_id=velmora&grant_type=refresh_token", "", 401, "invalid_client"},
               {"client_id=velmora&client_secret=wrong", "", 401, "invalid_client"},
               {"client_id=nobody&client_secret=a", "", 401, "invalid_client"},
               {"client_id=other&client_secret=a%26%20secret", "", 401, "invalid_client"},
               {"grant_type=refresh_token", "Authorization: Basic %%%\r\n", 401, "invalid_client"},
               {"grant_type=refresh_token", "Authorization: Basic dmVsbW9yYQ==\r\n", 401, "invalid_client"},
               {"grant_type=refresh_token", "Authorization: Bearer x\r\n", 401, "invalid_client"},
               {kVelmora, kBasic, 400, "invalid_request"},
               {"client_id=other" + refresh + "x", kBasic, 400, "invalid_request"},
               {kVelmora, "", 400, "invalid_request"},
               {kVelmora + "&grant_type=", "", 400, "invalid_request"},
               {kVelmora + "&grant_type=password", "", 400, "unsupported_grant_type"},
               {kVelmora + "&grant_type=refresh_token", "", 400, "invalid_request"},
               {kVelmora + refresh + "a%g0", "", 400, "invalid_request"},
               {kVelmora + refresh + "a&refresh_token=b", "", 400, "invalid_request"},
               {kVelmora + "&grant_type=authorization_code&code=x", "", 400, "invalid_request"},
               {kVelmora + "&grant_type=authorization_code&code=x" + kUri, "", 400, "invalid_grant"},
               {kVelmora + refresh + "x", "", 400, "invalid_grant"},
               {refresh.substr(1) + "x", kBasic, 400, "invalid_grant"}};
  for (const auto &c : cases) {
    const Answer answer = post("/token", c.form, c.fields);
    EXPECT_EQ(answer.status, c.status) << c.form << ' ' << c.fields;
    EXPECT_EQ(errorOf(answer), c.error) << c.form << ' ' << c.fields;
    EXPECT_EQ(answer.field("WWW-Authenticate").empty(), c.status != 401 || c.fields.empty()) << c.fields;
    EXPECT_EQ(answer.field("Cache-Control"), "no-store");
  }
  EXPECT_EQ(get("/token").status, 405);
  EXPECT_EQ(get("/token").field("Allow"), "POST");
  EXPECT_EQ(get("/revoke").status, 405);
  EXPECT_EQ(get("/nothing").status, 404);
}

TEST_F(SignInProviderTest, RevokingEitherTokenEndsBoth) {
  for (const char *which : {"access_token", "refresh_token"}) {
    const json tokens = signIn();
    const std::string token = "&token=" + tokens.at(which).get<std::string>();
    EXPECT_EQ(post("/revoke", kOther + token).status, 400) << "another client's";
    EXPECT_EQ(post("/revoke", token.substr(1)).status, 401);
    EXPECT_TRUE(isLive(tokens));
    EXPECT_EQ(post("/revoke", kVelmora + token + "&token_type_hint=nonsense").status, 200);
    EXPECT_FALSE(isLive(tokens));
    EXPECT_EQ(errorOf(refresh(tokens)), "invalid_grant");
    EXPECT_EQ(post("/revoke", kVelmora + token).status, 200) << "already gone is as good";
  }
  EXPECT_EQ(errorOf(post("/revoke", kVelmora)), "invalid_request");
  const json others = signIn();
  EXPECT_EQ(errorOf(refresh(others, kOther)), "invalid_grant");
}

TEST_F(SignInProviderTest, RefreshesAtTheSameTimeAllGiveTheSameToken) {
  const json tokens = signIn();
  const tests::Inbox<std::string> seen;
  std::vector<std::thread> threads;
  threads.reserve(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back(
        [&] { seen.put(json::parse(refresh(tokens).body, nullptr, false).value("access_token", "")); });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_THAT(seen.values(), ::testing::Each(tokens.at("access_token").get<std::string>()));
  EXPECT_TRUE(isLive(tokens));
}

TEST_F(SignInProviderTest, WritesTheClientDescriptionForItsOwnerOnly) {
  const tests::TemporaryFolder folder;
  m_provider.writeClientDescription(folder.path());
  const auto file = folder.path() / "google_oauth2.json";
  EXPECT_EQ(std::filesystem::status(file).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const json installed = json::parse(readFile(file)).at("installed");
  EXPECT_EQ(installed.at("redirect_uris"), (json{"urn:ietf:wg:oauth:2.0:oob", "http://localhost/"}));
  EXPECT_EQ(installed.at("client_secret"), "a& secret");
  const std::string origin = "http://127.0.0.1:" + std::to_string(m_provider.port());
  EXPECT_EQ(installed.at("auth_uri"), origin + "/authorize");
  EXPECT_EQ(installed.at("token_uri"), origin + "/token");
  EXPECT_EQ(installed.at("revocation_uri"), origin + "/revoke");
}

}  // namespace
}  // namespace velmora
