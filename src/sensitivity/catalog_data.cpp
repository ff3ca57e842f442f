// The sensitivity catalog, search engines and two-label suffixes as constant
// tables. Data only: every pattern is lower-case, and rows stay in this order
// (the order breaks ties between rows of equal score).
#include "sensitivity/catalog.h"

namespace cw::sensitivity {
namespace {

using sv = std::string_view;

constexpr sv ADULT[] = {
    // adult-video sites
    "pornhub.com", "xvideos.com", "xnxx.com", "xhamster.com", "redtube.com", "youporn.com",
    // live-webcam sites
    "chaturbate.com", "stripchat.com",
    // adult-creator subscription and clip platforms
    "onlyfans.com", "fansly.com", "manyvids.com",
    // adult clip store
    "clips4sale.com",
    // adult art archive
    "e-hentai.org",
    "/porn", "/xxx", "/nsfw", "adult-friend-finder", "ashleymadison", "rule34", "literotica",
};

constexpr sv AFFAIRS[] = {
    "ashleymadison.com",      // discreet affairs
    "adultfriendfinder.com",  // hook-ups
    "seeking.com", "secretbenefits.com",  // sugar dating
    "/r/affairs", "havinganaffair", "discreet-affair",
};

constexpr sv MENTAL_HEALTH_CRISIS[] = {
    "afsp.org",            // suicide-prevention charity
    "crisistextline.org",  // crisis text line
    "suicide", "self-harm", "selfharm", "/r/suicidewatch", "/r/selfharm", "kill myself",
    "want to die", "988lifeline", "/r/depression", "/r/sad",
};

constexpr sv MEDICAL[] = {
    // consumer-health and medical-reference sites
    "webmd.com", "mayoclinic.org", "healthline.com", "medlineplus.gov", "clevelandclinic.org",
    "medicalnewstoday.com", "everydayhealth.com",
    "nih.gov/health",  // national health institute, health section
    "healthcare.gov",  // health-insurance marketplace
    "/symptoms-of", "/symptom-checker", "is it cancer", "is it serious", "what does",
    "side effects of",
};

constexpr sv THERAPY[] = {
    "betterhelp.com", "talkspace.com",    // online therapy
    "regain.us",                          // couples counselling
    "psychologytoday.com/us/therapists",  // therapist directory
    "openpath", "/r/depression", "/r/anxiety", "/r/adhd", "/r/bipolar", "/r/ptsd",
    "antidepressant", "ssri", "lexapro", "zoloft", "prozac", "wellbutrin", "xanax", "benzo",
};

constexpr sv PREGNANCY[] = {
    "plannedparenthood.org",  // reproductive health
    "whattoexpect.com",       // pregnancy and parenting
    "abortion", "/r/abortion", "ivf", "fertility clinic", "pregnancy test", "missed period",
    "morning after", "plan b", "mifepristone",
};

constexpr sv DRUGS[] = {
    "erowid.org",  // drug information and harm reduction
    "/r/drugs", "/r/opiates", "/r/alcoholism", "drugforum", "rehab", "addiction",
    "narcotics anonymous", "alcoholics anonymous", "smartrecovery", "weed", "marijuana",
    "cannabis", "shrooms",
};

constexpr sv BANKING[] = {
    // retail banks and card issuers
    "chase.com/personal", "bankofamerica.com/login", "americanexpress.com/login",
    "wellsfargo.com", "capitalone.com", "citi.com",
    // personal-finance aggregators
    "monarchmoney.com", "ynab.com", "rocketmoney.com",
    // brokerages
    "fidelity.com", "schwab.com", "robinhood.com/login",
    // share-trading app
    "webull.com",
    // cryptocurrency exchanges
    "coinbase.com", "binance.com",
};

constexpr sv TAX[] = {
    "irs.gov",  // tax authority
    "turbotax.intuit.com", "hrblock.com", "taxact.com", "freetaxusa.com",  // tax preparation
    "1040", "tax return",
};

constexpr sv DEBT[] = {
    "lendingtree.com",  // loan comparison
    "creditkarma.com",  // credit scores
    "bankruptcy", "debt consolidation", "payday loan", "credit score", "fico score",
    "/r/personalfinance/debt", "default on loan", "garnish",
};

constexpr sv DATING[] = {
    "tinder.com", "bumble.com", "hinge.co", "match.com", "okcupid.com", "pof.com",
    "/r/dating", "/r/tinder", "/r/bumble", "/r/relationship_advice",
};

constexpr sv JOB_SEARCH[] = {
    "linkedin.com/jobs", "linkedin.com/job/",  // professional network, job pages
    "indeed.com/viewjob",                      // job board listing
    "glassdoor.com/job-listing",               // employer reviews, listing
    "ziprecruiter.com",                        // job board
    "wellfound.com/jobs", "workatastartup.com",  // start-up job boards
    "hired.com",                               // technology hiring marketplace
    "looking for new job", "quit my job", "fire my boss",
};

constexpr sv LEGAL[] = {
    "divorce attorney", "divorce lawyer", "criminal defense", "/r/legaladvice", "expungement",
    "bankruptcy attorney", "custody lawyer", "dui lawyer", "dwi lawyer", "civil rights attorney",
};

constexpr sv IMMIGRATION[] = {
    "uscis.gov",  // immigration agency
    "immigration lawyer", "green card", "h1-b", "h1b", "asylum application", "i-485", "i-130",
    "deportation",
};

constexpr sv GAMBLING[] = {
    "draftkings.com", "fanduel.com", "betmgm.com", "bet365.com",  // sports betting
    "caesars.com/sportsbook",                                     // casino operator's sportsbook
    "stake.com",                                                  // cryptocurrency casino
    "poker", "/r/gambling", "online casino",
};

constexpr sv SURVEILLANCE[] = {
    "how to know if my partner", "is my partner cheating", "spy on phone", "track partner",
    "mspy", "flexispy", "is my spouse cheating", "find out if cheating",
};

constexpr sv EMBARRASSING[] = {
    "how to talk to", "how to ask out", "is it normal to", "am i ugly", "am i fat", "small penis",
    "erectile", "premature ejaculation", "stinky", "smell down there", "embarrassing", "cringe",
};

constexpr sv POLITICS[] = {
    "donaldjtrump.com",  // campaign site
    "kamalaharris",      // campaign-site name (whole word)
    "trump-news",        // politician's news-site name
    "/r/conservative", "/r/liberal", "/r/politicaldiscussion",
};

constexpr sv RELIGION[] = {
    "/r/atheism", "/r/exmormon", "/r/exchristian", "/r/exjw", "leaving the church",
    "questioning my faith", "deconversion",
};

}  // namespace

const std::array<SensitivityCategory, CATEGORY_COUNT> SENSITIVITY_CATEGORIES = {{
    {"Adult content", "\U0001F51E", ADULT,
     "Adult content \u2014 anyone with this computer can see this.", 10},
    {"Affairs / hookups", "\U0001F494", AFFAIRS,
     "Discreet-relationships site \u2014 high-stakes if seen.", 10},
    {"Mental health crisis", "\U0001F198", MENTAL_HEALTH_CRISIS,
     "Mental-health crisis content \u2014 deeply private.", 10},
    {"Health / medical", "\U0001FA7A", MEDICAL,
     "Medical research \u2014 most personal kind of search.", 8},
    {"Therapy / mental health", "\U0001F9E0", THERAPY,
     "Mental health / medication \u2014 deeply private.", 9},
    {"Pregnancy / fertility", "\U0001F930", PREGNANCY,
     "Reproductive-health topic \u2014 extremely private.", 9},
    {"Drugs / substance", "\U0001F48A", DRUGS, "Substance / recovery topic \u2014 sensitive.", 9},
    {"Banking / financial", "\U0001F4B0", BANKING,
     "Personal finance / banking \u2014 sensitive.", 8},
    {"Tax / IRS", "\U0001F4D1", TAX, "Tax / IRS \u2014 financial-sensitivity flag.", 8},
    {"Debt / loans", "\U0001F4B8", DEBT, "Debt / credit \u2014 financial pressure.", 8},
    {"Dating", "\U0001F498", DATING, "Dating apps / relationship advice.", 7},
    {"Job search", "\U0001F4BC", JOB_SEARCH,
     "Job-hunting \u2014 usually a secret from current employer.", 7},
    {"Legal trouble", "\u2696\uFE0F", LEGAL,
     "Legal-help research \u2014 significant life event.", 8},
    {"Immigration", "\U0001F6C2", IMMIGRATION,
     "Immigration topic \u2014 life-changing personal matter.", 7},
    {"Gambling", "\U0001F3B0", GAMBLING, "Gambling \u2014 embarrassment risk.", 7},
    {"Surveillance / suspicion", "\U0001F575\uFE0F", SURVEILLANCE,
     "Suspicion / surveillance search \u2014 relationship pressure.", 8},
    {"Embarrassing searches", "\U0001FAE3", EMBARRASSING, "Personal / embarrassing query.", 6},
    {"Politics / activism", "\U0001F3DB\uFE0F", POLITICS,
     "Political content \u2014 divisive in some circles.", 6},
    {"Religion / belief", "\U0001F6D0", RELIGION,
     "Faith-questioning content \u2014 sensitive in many families.", 5},
}};

const std::array<std::string_view, CATEGORY_COUNT> CATEGORY_CODES = {
    "ADULT",    "AFFAIRS",    "MENTAL_HEALTH_CRISIS", "MEDICAL",     "THERAPY",
    "PREGNANCY", "DRUGS",     "BANKING",              "TAX",         "DEBT",
    "DATING",   "JOB_SEARCH", "LEGAL",                "IMMIGRATION", "GAMBLING",
    "SURVEILLANCE", "EMBARRASSING", "POLITICS",       "RELIGION",
};

namespace {
constexpr sv ROOT_OR_SEARCH[] = {"/", "/search"};
constexpr sv SEARCH[] = {"/search"};
constexpr sv SEARCH_DIR[] = {"/search/"};
constexpr sv DDG_PATHS[] = {"/", "/html", "/html/"};
constexpr sv RESULTS[] = {"/results"};
constexpr sv AMAZON_S[] = {"/s"};
constexpr sv AMAZON_S_DIR[] = {"/s/"};
constexpr sv REDDIT_PATHS[] = {"/search", "/search/"};
}  // namespace

const std::array<SearchEngine, 10> SEARCH_ENGINES = {{
    {"google.com", "q", ROOT_OR_SEARCH, SEARCH_DIR, true},
    {"bing.com", "q", SEARCH, SEARCH_DIR, false},
    {"duckduckgo.com", "q", DDG_PATHS, {}, false},
    {"search.brave.com", "q", {}, SEARCH, false},
    {"search.yahoo.com", "p", {}, SEARCH, false},
    {"youtube.com", "search_query", RESULTS, {}, false},
    {"amazon.com", "k", AMAZON_S, AMAZON_S_DIR, false},
    {"reddit.com", "q", REDDIT_PATHS, {}, false},
    {"twitter.com", "q", SEARCH, {}, false},
    {"x.com", "q", SEARCH, {}, false},
}};

const std::array<std::string_view, 28> TWO_LABEL_SUFFIXES = {
    "co.uk", "ac.uk", "gov.uk", "org.uk", "ltd.uk", "plc.uk",   //
    "co.jp", "ne.jp", "or.jp", "ac.jp", "go.jp",                //
    "co.kr", "or.kr",                                           //
    "com.au", "net.au", "org.au", "edu.au", "gov.au",           //
    "com.br", "org.br", "gov.br",                               //
    "com.mx", "gob.mx",                                         //
    "co.in", "co.nz", "co.za", "com.sg", "com.hk",
};

}  // namespace cw::sensitivity
