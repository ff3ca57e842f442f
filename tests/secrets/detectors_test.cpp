#include "secrets/detectors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/secret_fakes.h"

namespace cw::secrets {
namespace {

using test::fake;

struct Row {
  std::string text;
  // The expected kind key, or "" when nothing may be found.
  std::string kind;
  // The expected value inside `text` (checked through its span).
  std::string value;
};

std::vector<Row> shaped_rows() {
  const std::string ghp = "ghp_" + fake(36, 1);
  const std::string pat = "github_pat_" + fake(22, 2) + "_" + fake(59, 3);
  const std::string glpat = "glpat-" + fake(20, 4);
  const std::string xoxb = "xoxb-" + fake(12, 5, "0123456789") + "-" + fake(13, 6, "0123456789") + "-" + fake(24, 7);
  const std::string openai = "sk-proj-" + fake(64, 8);
  const std::string legacy = "sk-" + fake(48, 9);
  const std::string ant = "sk-ant-api03-" + fake(95, 10);
  const std::string akia = "AKIA" + fake(16, 11, "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
  const std::string asia = "ASIA" + fake(16, 12, "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
  const std::string aiza = "AIza" + fake(35, 13);
  const std::string stripe = "sk_live_" + fake(32, 14);
  const std::string rk = "rk_live_" + fake(32, 15);
  const std::string npm = "npm_" + fake(36, 16);
  const std::string pypi = "pypi-AgEIcHlwaS5vcmc" + fake(70, 17);
  const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0." + fake(43, 18);
  const std::string key_body = fake(64, 19, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/") + "\n" +
                               fake(64, 20, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
  return {
      {"my token is " + ghp + " can you check why the push fails", "github_token", ghp},
      {"export GITHUB_TOKEN=" + pat, "github_token", pat},
      {"git clone https://oauth2:" + glpat + "@gitlab.example.org/group/repo.git", "gitlab_token", glpat},
      {"SLACK_BOT_TOKEN=" + xoxb + "\nSLACK_CHANNEL=general", "slack_token", xoxb},
      {"OPENAI_API_KEY=\"" + openai + "\"", "openai_key", openai},
      {"client = OpenAI(api_key='" + legacy + "')", "openai_key", legacy},
      {"ANTHROPIC_API_KEY=" + ant, "anthropic_key", ant},
      {"aws_access_key_id = " + akia, "aws_access_key", akia},
      {"temporary creds " + asia + " expire at noon", "aws_access_key", asia},
      {"const maps = '" + aiza + "';", "google_api_key", aiza},
      {"stripe.api_key = \"" + stripe + "\"", "stripe_key", stripe},
      {"restricted: " + rk, "stripe_key", rk},
      {"//registry.npmjs.org/:_authToken=" + npm, "npm_token", npm},
      {"password = " + pypi, "pypi_token", pypi},
      {"Authorization: Bearer " + jwt, "jwt", jwt},
      {"-----BEGIN RSA PRIVATE KEY-----\n" + key_body + "\n-----END RSA PRIVATE KEY-----", "private_key", key_body},
      {"-----BEGIN OPENSSH PRIVATE KEY-----\n" + key_body + "\n", "private_key", key_body},
  };
}

std::vector<Row> command_rows() {
  return {
      {"mysql -u root -pS3cr3tPw! shop", "mysql_password", "S3cr3tPw!"},
      {"mysqldump --password=Tr0ub4dor3 -u app prod > dump.sql", "mysql_password", "Tr0ub4dor3"},
      {"psql \"host=db port=5432 user=app password=Qu4rtzFox dbname=prod\"", "psql_password", "Qu4rtzFox"},
      {"psql postgresql://app:Qu4rtzFox9@db.internal:5432/prod", "url_password", "Qu4rtzFox9"},
      {"curl -u alice:W1nterIsC0ming https://api.internal/v1", "curl_password", "W1nterIsC0ming"},
      {"curl --user 'bob:Pl4net-Nine' https://x.test", "curl_password", "Pl4net-Nine"},
      {"sshpass -p 'M0untain#7' ssh admin@10.0.0.5", "sshpass_password", "M0untain#7"},
      {"PGPASSWORD=Gl4cier55 pg_dump -h db app", "env_password", "Gl4cier55"},
      {"export DB_PASSWORD=Ros3mary-Lane", "env_password", "Ros3mary-Lane"},
      {"export SERVICE_TOKEN=" + fake(32, 21), "secret_assignment", ""},
      {"JWT_SECRET=" + fake(40, 22), "secret_assignment", ""},
  };
}

std::vector<Row> look_alikes() {
  return {
      {"what does an AKIA key look like? something like AKIA followed by letters", "", ""},
      {"sha1 of the release is da39a3ee5e6b4b0d3255bfef95601890afd80709", "", ""},
      {"request id 123e4567-e89b-12d3-a456-426614174000 failed", "", ""},
      {"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==",
       "", ""},
      {"export OPENAI_API_KEY=your-api-key", "", ""},
      {"export GITHUB_TOKEN=<token>", "", ""},
      {"export API_KEY=${API_KEY}", "", ""},
      {"DB_PASSWORD=changeme", "", ""},
      {"mysql -u root -p shop", "", ""},
      {"mysql -P 3306 -h db", "", ""},
      {"curl -u $USER:$PASS https://x.test", "", ""},
      {"postgres://app:password@localhost/db", "", ""},
      {"sk-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "", ""},
      {"AKIAIOSFODNN7EXAMPLE is the documentation's sample key", "", ""},
      {"ghp_ tokens are 40 characters long", "", ""},
      {"export PAGE_SIZE_KEY=abc", "", ""},
      {"the PRIMARY_KEY=id column", "", ""},
      {"https://user@example.com/path is a URL with a user and no password", "", ""},
      {"-----BEGIN PUBLIC KEY-----\nMIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEA\n-----END PUBLIC KEY-----", "", ""},
  };
}

void expect_row(const Row& row) {
  SCOPED_TRACE(row.text);
  const auto found = find_secrets(row.text);
  if (row.kind.empty()) {
    std::string first = found.empty() ? "" : std::string(found[0].kind->key);
    EXPECT_TRUE(found.empty()) << "found " << first;
    return;
  }
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind->key, row.kind);
  const std::string got = row.text.substr(found[0].offset, found[0].length);
  if (!row.value.empty()) {
    EXPECT_EQ(got, row.value);
  }
  EXPECT_EQ(found[0].masked, mask(got));
}

TEST(SecretDetectors, FindsEveryShapedKindWithItsValue) {
  for (const Row& row : shaped_rows()) expect_row(row);
}

TEST(SecretDetectors, FindsPasswordsOnCommandLinesAndInAssignments) {
  for (const Row& row : command_rows()) expect_row(row);
}

TEST(SecretDetectors, LeavesLookAlikesAlone) {
  for (const Row& row : look_alikes()) expect_row(row);
}

TEST(SecretDetectors, EveryPatternCompiles) {
  // A pattern that does not compile would silently never match.
  for (const SecretKind& kind : secret_kinds()) {
    const auto found = find_secrets(std::string(kind.pattern));
    (void)found;
  }
  // The set answers for all rows at once: a text with several kinds finds
  // each, in text order.
  const std::string a = "ghp_" + fake(36, 30), b = "AKIA" + fake(16, 31, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  const auto found = find_secrets("first " + b + " then " + a);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].kind->key, "aws_access_key");
  EXPECT_EQ(found[1].kind->key, "github_token");
}

TEST(SecretDetectors, MaskShowsAtMostFourCharactersAndAQuarter) {
  struct Case {
    std::string value, masked;
  } cases[] = {
      {"ghp_" + std::string(36, 'a'), "ghp_\u2026(40)"},
      {"S3cr3tPw!", "S3\u2026(9)"},
      {"hunter", "h\u2026(6)"},
      {"abc", "\u2026(3)"},
      {"p\u00e4ssw\u00f6rd-\u00fcber", "p\u00e4s\u2026(13)"},
  };
  for (const Case& c : cases) EXPECT_EQ(mask(c.value), c.masked) << c.value;
}

TEST(SecretDetectors, RedactReplacesEveryValueAndKeepsTheRest) {
  const std::string ghp = "ghp_" + fake(36, 40);
  const std::string text = "use " + ghp + " and mysql -pS3cr3tPw! now";
  const std::string out = redact(text);
  EXPECT_EQ(out.find(ghp), std::string::npos);
  EXPECT_EQ(out.find("S3cr3tPw!"), std::string::npos);
  EXPECT_EQ(out, "use ghp_\u2026(40) and mysql -pS3\u2026(9) now");
  EXPECT_EQ(redact("nothing to hide here"), "nothing to hide here");
}

TEST(SecretDetectors, GenericAssignmentsNeedEntropy) {
  EXPECT_TRUE(find_secrets("export API_KEY=aaaaaaaabbbbbbbbcccc").empty());
  EXPECT_FALSE(find_secrets("export API_KEY=" + fake(24, 50)).empty());
  EXPECT_LT(entropy_bits("aaaaaaaa"), 0.01);
  EXPECT_GT(entropy_bits(fake(32, 51)), MIN_GENERIC_ENTROPY);
}

TEST(SecretDetectors, HugeAndHostileTextsStayBounded) {
  // Many near-misses: prefixes without a body, unterminated key headers.
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "ghp_ sk- AKIA -----BEGIN PRIVATE KEY----- mysql -p ";
  EXPECT_TRUE(find_secrets(text).empty());
  // A secret past the search limit is not looked at; one inside it is found.
  std::string big(MAX_TEXT_BYTES + 10, ' ');
  big.replace(10, 40, "ghp_" + fake(36, 60));
  big += "ghp_" + fake(36, 61);
  EXPECT_EQ(find_secrets(big).size(), 1u);
}

}  // namespace
}  // namespace cw::secrets
