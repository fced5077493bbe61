// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: Apache-2.0
#include "assistant/signin/SignInProvider.h"

#include <gmock/gmock.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "support/CapturedLog.h"
#include "support/RawHttp.h"

namespace velmora {
namespace {

using nlohmann::json;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using tests::Answer;

const std::string kUri = "&redirect_uri=http://localhost/";
const std::string kVelmora = "client_id=velmora&client_secret=a%26%20secret";
const std::string kKnown = "client_id=velmora&response_type=code";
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

  [[nodiscard]] Answer ask(const std::string &query) const {
    return tests::get(m_provider.port(), "/authorize?" + query);
  }
  [[nodiscard]] Answer post(const std::string &path, const std::string &form,
                            const std::string &fields = {}) const {
    return tests::post(m_provider.port(), path, form, fields);
  }
  /// The secret in a consent page.
  [[nodiscard]] std::string consent(const std::string &more = {}) const {
    const Answer page = ask(kKnown + "&scope=assistant" + kUri + more);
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

TEST_F(SignInProviderTest, TheConsentPageIsSafeToShowAndInTheLanguageOfTheUser) {
  const std::pair<const char *, const char *> cases[] = {{"de-AT,de;q=0.9,en;q=0.8", "lang=\"de\""},
                                                         {"-,;", "lang=\"en\""}};
  const std::string request = "/authorize?" + kKnown + kUri;
  for (const auto &[languages, asks] : cases) {
    const Answer page = tests::get(m_provider.port(), request,
                                   std::string("Accept-Language: ").append(languages).append("\r\n"));
    EXPECT_THAT(page.body, AllOf(HasSubstr(asks), HasSubstr("Velm&lt;o&gt;ra"), Not(HasSubstr("{{"))));
    EXPECT_THAT(page.field("Content-Security-Policy"),
                MatchesRegex("default-src 'none'; style-src 'sha256-[A-Za-z0-9+/=]{44}'; form-action 'self' "
                             "http://localhost/; frame-ancestors 'none'; base-uri 'none'"));
  }
}

TEST_F(SignInProviderTest, AConsentLeadsToTokensThatAreGoodForAnHour) {
  const std::string paid = code();
  const Answer answer = exchange(paid);
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.field("Content-Type"), "application/json");
  const json tokens = json::parse(answer.body);
  EXPECT_EQ(tokens.at("token_type"), "Bearer");
  EXPECT_EQ(tokens.at("expires_in"), 3600);
  const std::string access = tokens.at("access_token");
  const std::string refreshToken = tokens.at("refresh_token");
  m_now += 3599;
  EXPECT_TRUE(isLive(tokens));
  m_now += 1;
  EXPECT_FALSE(isLive(tokens));
  // A refresh brings the same token back to life, however late.
  m_now += 1'000'000;
  const Answer refreshed = refresh(tokens);
  EXPECT_EQ(json::parse(refreshed.body).at("access_token"), access);
  EXPECT_TRUE(isLive(tokens));
  m_now += 3600;
  EXPECT_FALSE(isLive(tokens));
  for (const std::string &line : m_log.lines()) {
    for (const std::string &secret : {paid, access, refreshToken})
      EXPECT_EQ(line.find(secret), std::string::npos);
  }
}

TEST_F(SignInProviderTest, OnlyAKnownClientAtItsOwnAddressIsRedirectedTo) {
  const struct {
    std::string query;
    int status;
    std::string location = {};
  } cases[] = {{kKnown + "&redirect_uri=http%3A%2F%2Flocalhost%2F", 200},
               {"client_id=nobody&response_type=code" + kUri, 400},
               {kKnown + "&redirect_uri=http://localhost/%00", 400},
               {kKnown + "&redirect_uri=http://localhost.evil.example/", 400},
               {kKnown + kUri + kUri, 400},
               {kKnown + kUri + "&state=%zz", 400},
               {"client_id=velmora" + kUri + "&state=a%26b", 303,
                "http://localhost/?error=invalid_request&state=a%26b"},
               {kKnown + kUri + "&scope=everything", 303, "http://localhost/?error=invalid_scope"}};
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
    int status;
    std::string fields = {};
  } cases[] = {{"decision=allow&consent=" + refused, 403},
               {"decision=allow&consent=" + late, 403},
               {"decision=allow&client_id=velmora&response_type=code" + kUri, 403},
               {"decision=allow&consent=" + good, 403, "Origin: http://evil.example\r\n"},
               {"decision=perhaps&consent=" + good, 400},
               {"decision=allow&consent=" + good, 303},
               {"decision=allow&consent=" + good, 403}};
  for (const auto &c : cases) {
    const Answer answer = post("/authorize", c.form, c.fields);
    EXPECT_EQ(answer.status, c.status) << c.form << c.fields;
    EXPECT_EQ(answer.field("Location").empty(), c.status != 303);
  }
}

TEST_F(SignInProviderTest, ACodeIsGoodOnceForItsClientAndAddressWithinAMinute) {
  const std::string once = code();
  const std::string elsewhere = "&grant_type=authorization_code&redirect_uri=http://localhost/x&code=";
  EXPECT_EQ(errorOf(exchange(once, kOther)), "invalid_grant");
  EXPECT_EQ(errorOf(post("/token", kVelmora + elsewhere + once)), "invalid_grant");
  m_now += 59;
  const json tokens = json::parse(exchange(once).body);
  EXPECT_TRUE(isLive(tokens));
  // Whoever comes second may be the one it was meant for.
  EXPECT_EQ(errorOf(exchange(once)), "invalid_grant");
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
               {"client_id=other&client_secret=a%26%20secret", "", 401, "invalid_client"},
               {"grant_type=refresh_token", "Authorization: Basic %%%\r\n", 401, "invalid_client"},
               {"client_id=other" + refresh + "x", kBasic, 400, "invalid_request"},
               {kVelmora + "&grant_type=password", "", 400, "unsupported_grant_type"},
               {kVelmora + refresh + "a&refresh_token=b", "", 400, "invalid_request"},
               {kVelmora + "&grant_type=authorization_code&code=x" + kUri, "", 400, "invalid_grant"},
               {kVelmora + refresh + "x", "", 400, "invalid_grant"},
               {refresh.substr(1) + "x", kBasic, 400, "invalid_grant"}};
  for (const auto &c : cases) {
    const Answer answer = post("/token", c.form, c.fields);
    EXPECT_EQ(answer.status, c.status) << c.form << ' ' << c.fields;
    EXPECT_EQ(errorOf(answer), c.error) << c.form << ' ' << c.fields;
    EXPECT_EQ(answer.field("WWW-Authenticate").empty(), c.status != 401 || c.fields.empty()) << c.fields;
  }
  EXPECT_EQ(tests::get(m_provider.port(), "/token").status, 405) << "what stands in an address is kept";
}

TEST_F(SignInProviderTest, RevokingEitherTokenEndsBoth) {
  for (const char *which : {"access_token", "refresh_token"}) {
    const json tokens = signIn();
    const std::string token = "&token=" + tokens.at(which).get<std::string>();
    EXPECT_EQ(post("/revoke", kOther + token).status, 400) << "another client's";
    EXPECT_EQ(post("/revoke", token.substr(1)).status, 401);
    EXPECT_EQ(errorOf(refresh(tokens, kOther)), "invalid_grant");
    EXPECT_TRUE(isLive(tokens));
    EXPECT_EQ(post("/revoke", kVelmora + token).status, 200);
    EXPECT_FALSE(isLive(tokens));
    EXPECT_EQ(errorOf(refresh(tokens)), "invalid_grant");
    EXPECT_EQ(post("/revoke", kVelmora + token).status, 200) << "already gone is as good";
  }
}

}  // namespace
}  // namespace velmora
