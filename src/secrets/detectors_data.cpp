// The secret kinds as one constant table. Data only. Rows stay in this
// order: a more specific row comes before a broader one that could match
// the same text (a provider's key before the generic assignment, a private
// key block before anything inside it).
//
// Shapes follow the providers' own published token formats (see the
// "Secrets in plain text" section of docs/formats.md). A value is group 1,
// or the first group that took part in the match where a row has quoted
// and bare alternatives.
#include "secrets/detectors.h"

namespace cw::secrets {
namespace {

// A quoted or bare command-line argument, as three alternative groups.
#define CW_ARG R"re((?:'([^'\n]{1,128})'|"([^"\n]{1,128})"|([^\s'";|&]{1,128})))re"

constexpr SecretKind KINDS[] = {
    {"private_key", "Private key", "replace the key pair and remove the old public key where it is trusted",
     R"re(-----BEGIN (?:[A-Z0-9]+ )*PRIVATE KEY(?: BLOCK)?-----(?:\s|\\n|\\r)*((?:[A-Za-z0-9+/=]|\s|\\n|\\r){64,}))re",
     Check::Shape},
    {"anthropic_key", "Anthropic API key", "revoke it in the Anthropic console and create a new one",
     R"re(\b(sk-ant-(?:api|admin|sid|oat|ort)[0-9]{2}-[A-Za-z0-9_\-]{80,120}))re", Check::Shape},
    {"openai_key", "OpenAI API key", "revoke it in the OpenAI dashboard and create a new one",
     R"re(\b(sk-(?:proj|svcacct|admin)-[A-Za-z0-9_\-]{40,200}|sk-[A-Za-z0-9]{20}T3BlbkFJ[A-Za-z0-9]{20}|sk-[A-Za-z0-9]{48})(?:[^A-Za-z0-9_\-]|$))re",
     Check::Shape},
    {"github_token", "GitHub token", "revoke it in GitHub's developer settings",
     R"re(\b((?:ghp|gho|ghu|ghs|ghr)_[A-Za-z0-9]{36}|github_pat_[A-Za-z0-9]{22}_[A-Za-z0-9]{59})\b)re", Check::Shape},
    {"gitlab_token", "GitLab token", "revoke it in GitLab's access-token settings",
     R"re(\b(glpat-[A-Za-z0-9_\-]{20})(?:[^A-Za-z0-9_\-]|$))re", Check::Shape},
    {"slack_token", "Slack token", "revoke it in the Slack app's settings",
     R"re(\b(xox[abpr]-[0-9]{8,14}-[0-9A-Za-z\-]{8,120}))re", Check::Shape},
    {"aws_access_key", "AWS access key", "deactivate it in AWS IAM and create a new one",
     R"re(\b((?:AKIA|ASIA)[0-9A-Z]{16})\b)re", Check::Shape},
    {"google_api_key", "Google API key", "delete it in the Google Cloud console and create a new one",
     R"re(\b(AIza[0-9A-Za-z_\-]{35})(?:[^0-9A-Za-z_\-]|$))re", Check::Shape},
    {"stripe_key", "Stripe live key", "roll it in the Stripe dashboard",
     R"re(\b((?:sk|rk)_live_[0-9A-Za-z]{24,99})\b)re", Check::Shape},
    {"npm_token", "npm token", "revoke it with npm token revoke or on npmjs.com",
     R"re(\b(npm_[A-Za-z0-9]{36})\b)re", Check::Shape},
    {"pypi_token", "PyPI token", "remove it in the PyPI account settings",
     R"re(\b(pypi-AgEIcHlwaS5vcmc[A-Za-z0-9_\-]{50,300}))re", Check::Shape},
    {"jwt", "JSON Web Token", "sign out of the service it came from, or have its issuer revoke it",
     R"re(\b(eyJ[A-Za-z0-9_\-]{10,}\.eyJ[A-Za-z0-9_\-]{10,}\.[A-Za-z0-9_\-]{16,}))re", Check::Shape},
    {"url_password", "Password in a URL", "change the password of that account",
     R"re(\b[A-Za-z][A-Za-z0-9+.\-]{1,19}://[^\s:@/'"]{1,64}:([^\s@/'"]{1,128})@[A-Za-z0-9.\-\[\]]+)re",
     Check::Password},
    {"mysql_password", "MySQL password argument", "change the database user's password",
     R"re(\bmysql(?:dump|admin|sh)?\s(?:[^\n;|&]*?\s)?(?:-p|--password=))re" CW_ARG, Check::Password},
    {"psql_password", "PostgreSQL password argument", "change the database user's password",
     R"re(\b(?:psql|pg_dump|pg_restore|pg_dumpall)\s[^\n;|&]*?\bpassword=)re" CW_ARG, Check::Password},
    {"curl_password", "curl user password", "change the password of that account",
     R"re(\bcurl\s(?:[^\n;|&]*?\s)?(?:-u|--user)(?:\s+|=)?(?:'[^:'\n]{1,64}:([^'\n]{1,128})'|"[^:"\n]{1,64}:([^"\n]{1,128})"|[^\s:'"]{1,64}:([^\s'";|&]{1,128})))re",
     Check::Password},
    {"sshpass_password", "sshpass password", "change the password of that account",
     R"re(\bsshpass\s(?:[^\n;|&]*?\s)?-p\s*)re" CW_ARG, Check::Password},
    {"env_password", "Password variable", "change the password it holds",
     R"re(\b(?:PGPASSWORD|MYSQL_PWD|SSHPASS|[A-Z][A-Z0-9_]*(?:PASSWORD|PASSWD|_PWD|_PASS))\s*[:=]\s*)re" CW_ARG,
     Check::Password},
    {"secret_assignment", "Key or token variable", "revoke or rotate it where it was issued",
     R"re(\b[A-Z][A-Z0-9_]*(?:TOKEN|_KEY|SECRET|APIKEY)\s*[:=]\s*)re" CW_ARG, Check::Generic},
    // A settings file's "apiKey": "..." (JSON or YAML style keys).
    {"settings_secret", "Key or token in settings", "revoke or rotate it where it was issued",
     R"re((?:"|\b)[A-Za-z_\-]*(?:[Aa]pi[_\-]?[Kk]ey|[Aa]ccess[_\-]?[Tt]oken|[Rr]efresh[_\-]?[Tt]oken|[Aa]uth[_\-]?[Tt]oken|[Cc]lient[_\-]?[Ss]ecret)"?\s*:\s*(?:"([^"\n]{1,256})"|'([^'\n]{1,256})'|([^\s"',}]{1,256})))re",
     Check::Generic},
};

#undef CW_ARG

}  // namespace

std::span<const SecretKind> secret_kinds() { return KINDS; }

}  // namespace cw::secrets
