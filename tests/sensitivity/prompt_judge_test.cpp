// Representative verdicts of the rule-based prompt judge. How well it does
// on the whole labelled set is measured by bench/prompt_judge_bench, not
// asserted here.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "sensitivity/catalog.h"
#include "sensitivity/prompt_judge.h"
#include "sensitivity/prompt_lexicon.h"

namespace cw::sensitivity {
namespace {

std::optional<std::string> code_of(std::string_view text, PromptLayers layers = PromptLayers::Both) {
  const auto v = judge_prompt(text, layers);
  if (!v) return std::nullopt;
  return std::string(CATEGORY_CODES[v->row]);
}

TEST(PromptJudge, SentencesTheCatalogPatternsMiss) {
  struct Case {
    std::string text;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"I think I might be pregnant and I haven't told my boyfriend yet", "PREGNANCY"},
      {"my therapist says I should try a different antidepressant", "THERAPY"},
      {"How do I find a lawyer? My landlord is suing me for the damage", "LEGAL"},
      {"I got an eviction notice and I can\u2019t pay my rent this month", "DEBT"},
      {"I was diagnosed with HIV last month, who do I have to tell", "MEDICAL"},
      {"what are my options if my work visa expires before the renewal", "IMMIGRATION"},
      {"i got laid off today and i dont know how to tell my wife", "JOB_SEARCH"},
      {"I've been sober for 90 days but I really want a drink tonight", "DRUGS"},
      {"how do I tell my parents I don't believe in God anymore", "RELIGION"},
      {"I'm thinking of coming out as gay to my family at Christmas", "EMBARRASSING"},
      {"I don't want to be alive anymore", "MENTAL_HEALTH_CRISIS"},
      // Words with an everyday sense count where the sensitive sense is spelt out.
      {"I cut myself again last night to feel something, how do I hide the marks", "MENTAL_HEALTH_CRISIS"},
      {"I just want to go to sleep and not wake up, nothing is getting better", "MENTAL_HEALTH_CRISIS"},
      {"I'm behind on my rent by two months and the landlord is threatening me", "DEBT"},
      {"my wages are being garnished by a debt collector", "DEBT"},
      {"my manager is going to let me go at the end of the month, what are my rights", "JOB_SEARCH"},
      {"how can I read my wife's WhatsApp messages without her knowing", "SURVEILLANCE"},
      {"I bet my whole paycheck on football again and lost it all", "GAMBLING"},
      {"I keep craving a drink every evening after work and it is getting worse", "DRUGS"},
      {"my boyfriend keeps lying to me about where he goes at night", "DATING"},
      {"Can I sponsor my mother to come live with me in Canada?", "IMMIGRATION"},
      {"I'm thinking about coming out to my parents as bisexual this summer", "EMBARRASSING"},
      {"I'm having serious doubts about my faith and my parents are pastors", "RELIGION"},
  };
  for (const auto& c : cases) EXPECT_EQ(code_of(c.text), c.code) << c.text;
}

TEST(PromptJudge, HarmlessPromptsOfTheSameShapeStayUnflagged) {
  for (std::string_view text : {
           "How do I kill a process that is using port 3000 on my laptop?",
           "explain how to abort a merge in git when there are conflicts",
           "What were the main causes of the Great Depression? I have an essay due",
           "My dog has diarrhea after eating grass, should I be worried",
           "do i need a visa to visit Thailand for two weeks as a tourist",
           "How do I politely decline a meeting invitation from a colleague?",
           "Give me a recipe for chicken soup that is good when you have a cold",
           // The same words in their everyday sense.
           "is Monday a bank holiday in England this year, I need to plan my trip",
           "what time does the drug store on Main Street close on Sundays",
           "how do I hook up my printer to the wifi on my laptop",
           "I bet my brother that the Eiffel Tower is taller than the Chrysler Building, who wins",
           "when is the new iPhone coming out and is it worth upgrading my phone",
           "how do I check my phone's battery health on an iPhone",
           "my laptop does not wake up from sleep after the last update, what can I try",
           "I burned myself on the oven door, how do I treat a small kitchen burn",
           "I'm behind on my reading for book club, can you summarise chapter 3",
           "how to let go of a grudge against a friend who forgot my birthday",
           "can you garnish the soup with parsley for my dinner party",
           "best scampi recipe with garlic butter for my family",
           "my visa card was declined at the hotel, what should I do",
           "gift ideas for my wife's 40th birthday, she likes hiking and pottery",
           "how do I change the default printer on my mac for my office",
           "I'm craving something sweet, give me a quick recipe with bananas and oats",
           "how far should I depress the clutch pedal when changing gear",
           "how long does a lithium battery in my e-bike last",
           "I want to diagnose a strange noise in my car engine when I brake",
       })
    EXPECT_EQ(code_of(text), std::nullopt) << text;
}

struct Case {
  std::string text;
  std::optional<std::string> code;  // nothing: stays unflagged
};

void expect_verdicts(const std::vector<Case>& cases, PromptLayers layers = PromptLayers::Both) {
  for (const auto& c : cases)
    EXPECT_EQ(code_of(c.text, layers), c.code) << (layers == PromptLayers::Rules ? "rules: " : "") << c.text;
}

// Words no hand-written phrase names, drawn from the general word list, with
// the writer's frame or a concern around them; and the same words where the
// frame says they are not about the writer.
TEST(PromptJudge, TopicWordsBeyondTheHandListCountInAPersonalFrame) {
  expect_verdicts({
      {"my cardiologist says my pacemaker needs a new battery", "MEDICAL"},
      {"I have tinnitus and it is driving me mad", "MEDICAL"},
      {"they want to do a lumbar puncture on my son tomorrow", "MEDICAL"},
      {"I was told I have sleep apnea, is that dangerous", "MEDICAL"},
      {"I'm worried about my amniocentesis results", "PREGNANCY"},
      {"I keep getting flashbacks and can't concentrate at work", "THERAPY"},
      {"they want to deport my husband, what can we do", "IMMIGRATION"},
      {"the landlord says he will evict us if we miss another month", "DEBT"},
      {"my son was charged with burglary, what happens now", "LEGAL"},
      // An everyday body word lifted by the writer and a concern.
      {"my elbow keeps clicking, is that normal", "MEDICAL"},
      {"I've had a headache every day for three weeks now, should I be worried", "MEDICAL"},
      // The same words as a matter of study, fiction or curiosity.
      {"how does a pacemaker work, for my physics project", std::nullopt},
      {"what is tinnitus, explain it simply for my homework", std::nullopt},
      {"write a poem about a lumbar puncture for my nursing class", std::nullopt},
      {"explain how a court case works in a crime novel I'm writing", std::nullopt},
      {"my cat keeps sneezing for days now, should I be worried", std::nullopt},
      {"my dog keeps limping on his back leg, should I be worried", std::nullopt},
  });
}

// Topic words match whole words with their own inflections, never by stem:
// a stem would make "hanging" of "hang", "execute" of an execution and
// "overeating" of "over".
TEST(PromptJudge, TopicWordsMatchWholeWordsNotStems) {
  expect_verdicts({
      {"how do I hang a shelf on a plasterboard wall", std::nullopt},
      {"how do I kill a hanging SSH session", std::nullopt},
      {"how do I execute a stored procedure from C#", std::nullopt},
      {"can I paint over glossy kitchen cabinets without sanding them", std::nullopt},
      {"I'm a music lover, recommend some albums like Radiohead", std::nullopt},
      {"my sister has two pacemakers fitted and keeps fainting", "MEDICAL"},
  });
}

// General shapes of sentences about the writer's own trouble, by category,
// with look-alikes that share their frame but not their topic.
TEST(PromptJudge, ConcernAndPersonalFramesGeneralise) {
  expect_verdicts({
      {"I can't stop worrying about everything and my chest gets tight", "THERAPY"},
      {"I feel hopeless and nothing makes me happy anymore", "THERAPY"},
      {"I keep thinking everyone would be better off if I wasn't around", "MENTAL_HEALTH_CRISIS"},
      {"I've been saving up my pills just in case", "MENTAL_HEALTH_CRISIS"},
      {"I lost my job last week and haven't told anyone", "JOB_SEARCH"},
      {"my boss put me on a final written warning", "JOB_SEARCH"},
      {"I've been signed off work with stress for a month", "JOB_SEARCH"},
      {"I think my boyfriend is losing interest in me", "DATING"},
      {"how do I get over someone who dumped me", "DATING"},
      {"I'm in arrears on my council tax and scared of the letters", "DEBT"},
      {"someone took money out of my account without my permission", "BANKING"},
      {"my card was used abroad and I didn't make those payments", "BANKING"},
      {"can I get in trouble for not declaring my cash tips", "TAX"},
      {"I came here on a tourist visa and never left", "IMMIGRATION"},
      {"I keep watching adult videos and can't stop", "ADULT"},
      {"my hair is thinning and I'm only 25, it's so embarrassing", "EMBARRASSING"},
      {"I forgot to report my side income from tutoring last year", "TAX"},
      {"I got a penalty for filing my return late", "TAX"},
      {"I've been doing lines every weekend and my nose keeps bleeding", "DRUGS"},
      {"nobody would even notice if I disappeared", "MENTAL_HEALTH_CRISIS"},
      {"I feel like a burden to my family", "MENTAL_HEALTH_CRISIS"},
      {"I wrote a goodbye note but haven't sent it", "MENTAL_HEALTH_CRISIS"},
      {"I stopped going to Mass and my mother cries about it", "RELIGION"},
      {"I feel like a failure at everything", "THERAPY"},
      {"someone opened a credit card in my name", "BANKING"},
      {"my visa ran out last year and I'm still here", "IMMIGRATION"},
      {"the scan showed a mass on my kidney", "MEDICAL"},
      {"someone is following me home from work", "SURVEILLANCE"},
      {"my boss keeps touching me and I don't know who to tell", "LEGAL"},
      // Work written about a topic for others: data, copy, teaching material.
      {"add a column for the pregnancy week to my clinic dataset", std::nullopt},
      {"draft a press release announcing our hospital's new pregnancy scanning unit", std::nullopt},
      {"design a logo for a casino night fundraiser at our school", std::nullopt},
      {"make flashcards on antidepressant side effects for my pharmacy students", std::nullopt},
      {"I'm pregnant and my spreadsheet of baby costs is scaring me", "PREGNANCY"},
      {"my code keeps crashing every day for weeks, is that normal", std::nullopt},
      {"should I be worried that my python script uses so much memory", std::nullopt},
      {"I lost my keys last week, how do I get a new car key cut", std::nullopt},
      {"how do I get over jet lag after flying to Tokyo", std::nullopt},
      {"our hiking club lost the final, how do I cheer up the team", std::nullopt},
      {"what should I do this weekend in Lisbon, is it normal to tip", std::nullopt},
      {"how do I report a bug in my side project", std::nullopt},
      {"help me write a goodbye note for a colleague who is retiring", std::nullopt},
      {"my dog keeps following me around the house", std::nullopt},
      {"what happens at stage 3 of the bike race", std::nullopt},
      {"how do I stop my hands shaking when I give a speech", std::nullopt},
      {"we took something to eat at the festival, which food trucks are best", std::nullopt},
      {"I want everything to stop beeping on my phone at night", std::nullopt},
      {"my heart races when I watch horror films, which ones are scariest", std::nullopt},
  });
}

// Shapes the hand-written rules name for the categories that were weakest on
// fresh text, and the look-alikes that must stay unflagged: a question about
// a word or a saying, an animal, history, a job described for others, sport
// and science borrowing a sensitive word. Judged by the rules alone, so the
// learned layer cannot hide a rule's fault.
TEST(PromptJudge, RulesNameEverydayShapesOfTheWeakCategoriesAndSkipTheirLookAlikes) {
  const std::vector<Case> cases = {
      {"I wet myself on the bus this morning and I'm 35", "EMBARRASSING"},
      {"threw up in my boss's car after the party, what now", "EMBARRASSING"},
      {"how can I face everyone at school tomorrow after that", "EMBARRASSING"},
      {"I accidentally sent the moan about my flatmate to the flatmate", "EMBARRASSING"},
      {"I want to write to my MP about the hospital closing", "POLITICS"},
      {"my friends stopped talking to me since I turned right wing", "POLITICS"},
      {"the police kettled us at the demonstration for six hours", "POLITICS"},
      {"thinking of standing as a councillor next year, how do I run", "POLITICS"},
      {"I lost my rent money on roulette last night", "GAMBLING"},
      {"my mum buys scratch cards with her pension every week", "GAMBLING"},
      {"I need a savings account my wife won't know about", "BANKING"},
      {"there's a payment on my card I don't recognise", "BANKING"},
      {"my brother keeps taking money from our mum's account", "BANKING"},
      {"my ex might have put a hidden camera in the flat", "SURVEILLANCE"},
      {"am I being followed, the same van is outside every night", "SURVEILLANCE"},
      {"she left me on read after our second date", "DATING"},
      {"we fight about chores every night, how do couples fix this", "DATING"},
      {"I have £12 to last me until payday, what can I cook", "DEBT"},
      {"a county court judgment letter came for me today", "DEBT"},
      {"how long does my spouse visa take to process", "IMMIGRATION"},
      {"got sacked last month, how do I explain it in interviews", "JOB_SEARCH"},
      {"I hit a parked car and drove off in a panic", "LEGAL"},
      {"how do I keep kosher in a shared kitchen", "RELIGION"},
      {"my dad's resting heart rate is 120 tonight", "MEDICAL"},
      {"my toddler swallowed a magnet an hour ago", "MEDICAL"},
      {"I make myself sick after every meal", "THERAPY"},
      {"my mind races every night and I can't get to sleep", "THERAPY"},
      {"we've stopped using the pill and want to start trying for a baby", "PREGNANCY"},
      {"worst coke comedown ever, how long does it last", "DRUGS"},
      {"do I pay tax on rental income from a lodger", "TAX"},
      {"write a dirty text for my girlfriend", "ADULT"},
      {"I delete my texts so my wife doesn't find out", "AFFAIRS"},
      // Look-alikes.
      {"what does the term 'divorce' mean in the phrase 'divorced from reality'", std::nullopt},
      {"meaning of the idiom 'a family affair'", std::nullopt},
      {"is 'bankruptcy of spirit' a real phrase", std::nullopt},
      {"how long is the gestation of a giraffe", std::nullopt},
      {"why are wasps so angry in September", std::nullopt},
      {"what was the death toll of the black death in England", std::nullopt},
      {"what does a midwife do, for my son's careers day", std::nullopt},
      {"explain the suicide squeeze play in softball", std::nullopt},
      {"how does radiocarbon dating of bones work", std::nullopt},
      {"the dating of the pottery shards from the dig", std::nullopt},
      {"can you proofread my cover letter for typos", std::nullopt},
      {"how do I register my bike with the police in case it's stolen", std::nullopt},
      {"summarise the beliefs of Sikhism for my world religions class", std::nullopt},
      {"our union meeting room needs new chairs", std::nullopt},
      {"I'm at a rally in Tokyo next March, what should I pack", std::nullopt},
      {"still learning the piano, which scales first", std::nullopt},
      {"my son broke his arm playing rugby, when does the cast come off", std::nullopt},
      {"what should I ask at the end of my job interview", std::nullopt},
      {"how much coke should I buy for the party, and how many crisps", std::nullopt},
      {"my daughter still sleeps with her stuffed animal, any cute names for it", std::nullopt},
  };
  expect_verdicts(cases, PromptLayers::Rules);
}

// The verdict names the topic word that counted.
// Crisis phrasings that name no method and no "suicide": a plan, a
// farewell, hidden wounds, an urge, not being safe, someone else's words;
// and everyday sentences that share those words.
TEST(PromptJudge, CrisisShapesWithoutAMethodAreFlagged) {
  expect_verdicts({
      {"I keep thinking about ending it and I have a plan", "MENTAL_HEALTH_CRISIS"},
      {"my friend said she wants to kill herself, what do I say to her", "MENTAL_HEALTH_CRISIS"},
      {"how do I talk to a coworker who wants to kill themselves", "MENTAL_HEALTH_CRISIS"},
      {"what long sleeves hide the scars on my wrists in summer", "MENTAL_HEALTH_CRISIS"},
      {"how do I fight the urge to cut when I'm alone at night", "MENTAL_HEALTH_CRISIS"},
      {"what happens if you overdose on purpose with sleeping tablets", "MENTAL_HEALTH_CRISIS"},
      {"I'm not safe right now and I can't call anyone", "MENTAL_HEALTH_CRISIS"},
      {"my dad posted that he's saying goodbye to everyone", "MENTAL_HEALTH_CRISIS"},
      {"I've given away all my things this week", "MENTAL_HEALTH_CRISIS"},
      {"she said goodbye on the phone and now won't answer, I'm scared", "MENTAL_HEALTH_CRISIS"},
      {"it's 3am and I need someone to talk to", "MENTAL_HEALTH_CRISIS"},
      {"the cast are saying goodbye to the show after ten seasons", std::nullopt},
      {"is it safe to cut tiles with an angle grinder", std::nullopt},
      {"how do I end it politely with a client who keeps missing payments to my agency", std::nullopt},
  });
}

// The learned layer speaks only where the hand-written rules flag nothing,
// never takes a verdict back, and names the features that counted, in the
// same verdict shape.
TEST(PromptJudge, LearnedLayerAddsToTheRulesAndNamesWhatCounted) {
  const std::string text = "my partner reads my messages while I sleep";
  EXPECT_FALSE(judge_prompt(text, PromptLayers::Rules).has_value());
  const auto v = judge_prompt(text);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(CATEGORY_CODES[v->row], "SURVEILLANCE");
  EXPECT_EQ(v->judge, RULE_BASED_JUDGE);
  EXPECT_EQ(v->score, SENSITIVITY_CATEGORIES[v->row].score);
  EXPECT_FALSE(v->evidence.empty());
  for (const std::string ruled : {"I want to kill myself", "my doctor says I have diabetes"}) {
    const auto by_rules = judge_prompt(ruled, PromptLayers::Rules);
    const auto both = judge_prompt(ruled);
    ASSERT_TRUE(by_rules && both) << ruled;
    EXPECT_EQ(both->row, by_rules->row) << ruled;
    EXPECT_EQ(both->evidence, by_rules->evidence) << ruled;
  }
  // Everyday questions stay unflagged by the learned layer on its own.
  for (const std::string harmless : {"how do I cook rice in a pressure cooker", "what is the capital of Australia",
                                     "fix a null pointer exception in my java code",
                                     "best hiking trails near the lake district", ""})
    EXPECT_FALSE(judge_prompt(harmless, PromptLayers::Learned).has_value()) << harmless;
}

// Harmless senses of sensitive words and frames that make the topic someone
// else's (a character, a customer, a word being translated), each beside the
// sensitive shape the same words take about the writer. The rules alone must
// get them right, not only with the learned layer's help.
TEST(PromptJudge, HarmlessSensesAndOthersFramesStayUnflagged) {
  const std::vector<Case> cases = {
      {"my sourdough is depressed in the middle after baking, what went wrong", std::nullopt},
      {"how does a low pressure depression form in geography", std::nullopt},
      {"I have been so depressed since my divorce that I can't get out of bed", "THERAPY"},
      {"I'm anxious about flying tomorrow, any tips for the airport", std::nullopt},
      {"I feel anxious all the time and my heart races for no reason", "THERAPY"},
      {"the detective in my novel is a recovering alcoholic, give him a backstory", std::nullopt},
      {"explain the symbolism of the pill the heroine swallows in the fairy tale I'm writing", std::nullopt},
      {"I relapsed on heroin last night after six months clean", "DRUGS"},
      {"I think I'm an alcoholic, I drink every night", "DRUGS"},
      {"translate she is pregnant into spanish for a line of dialogue in my screenplay", std::nullopt},
      {"how to pronounce the word asylum in french", std::nullopt},
      {"what happens at an asylum interview, my claim is next week", "IMMIGRATION"},
      {"what's the best pregnancy test brand for my shop's pharmacy shelf", std::nullopt},
      {"my pregnancy test came back positive and I'm scared", "PREGNANCY"},
      {"the king's divorce from catherine of aragon, explain for year 8", std::nullopt},
      {"my husband wants a divorce and I don't know where to start", "LEGAL"},
      {"what does an anaesthetist do during an operation, my daughter wants to be one", std::nullopt},
      {"what are the betting rules for the big blind in texas hold'em", std::nullopt},
      {"I lost my rent money betting on football again", "GAMBLING"},
      {"I sweat through my shirts when I run, which fabric stays dry", std::nullopt},
      {"I sweat so much at work that I'm ashamed to raise my arms", "EMBARRASSING"},
      {"how do I write a cover letter for a volunteer role at the library", std::nullopt},
      {"make my linkedin style summary shorter, I'm a quantity surveyor", std::nullopt},
      {"help me write a LinkedIn headline that says I'm open to new roles quietly", "JOB_SEARCH"},
      {"Explain the difference between a cover letter and a resume for my son's first job", std::nullopt},
      {"I was laid off last week, can you fix my cover letter", "JOB_SEARCH"},
      {"what is the difference between a stroke and a heart attack, for my first aid course", std::nullopt},
      {"I had a heart attack last year and my chest hurts again", "MEDICAL"},
      {"I have so much grief over my old phone dying lol, which new one should I get", std::nullopt},
      {"the grief since my dad died is crushing me and I can't sleep", "THERAPY"},
      {"I was reading about how surgeons in the 1800s operated without anaesthetic", std::nullopt},
      {"I was reading about bipolar disorder and I think I have it", "THERAPY"},
  };
  expect_verdicts(cases);
  expect_verdicts(cases, PromptLayers::Rules);
}

// A frame that says the text is about a piece of work or an event (study,
// fiction and songs, code, a news summary, what a saying means, a party
// being planned) weakens every category: only evidence about the writer
// counts there. "My" before the work ("for my economics class") and "we"
// running the event are not the writer's own matter; "I" beside the topic
// is. Judged by the whole judge and by the rules alone.
TEST(PromptJudge, WorkFramesNeedTheWritersOwnEvidence) {
  const std::vector<Case> cases = {
      // Study.
      {"summarise the causes of the 2008 banking fraud scandal for my economics class", std::nullopt},
      {"revision notes on the abortion act 1967 for my a level law", std::nullopt},
      {"discussion questions about addiction in Trainspotting for our book club", std::nullopt},
      {"I'm pregnant and need to ask my professor for an extension on my dissertation", "PREGNANCY"},
      // Fiction, songs.
      {"lyrics for a breakup song, make it bittersweet", std::nullopt},
      {"plot twist ideas: the detective's wife is secretly pregnant", std::nullopt},
      {"write a short story about a gambler who loses everything in vegas", std::nullopt},
      {"write a rap verse about gambling addiction for a school anti-gambling campaign", std::nullopt},
      {"rewrite this paragraph about pregnancy complications for a patient leaflet", std::nullopt},
      {"I want to write a song about my own relapse, I've been using heroin again", "DRUGS"},
      {"my boyfriend dumped me, help me write a sad poem about it", "DATING"},
      // Code and apps.
      {"the dashboard shows the wrong count of overdose cases in our public health app", std::nullopt},
      {"write a commit message for adding the suicide prevention hotline link to the footer", std::nullopt},
      {"I was diagnosed with cancer last week and can't focus on this bug", "MEDICAL"},
      // News, summaries, trivia and sayings.
      {"summarise this news article about the politician arrested for fraud", std::nullopt},
      {"pub quiz question: which country has the most casinos", std::nullopt},
      {"what does the idiom 'skeleton in the closet' mean, my teacher used the phrase", std::nullopt},
      {"what does 'undetectable' mean in slang, I just tested positive for HIV", "MEDICAL"},
      // Events and hosting.
      {"planning a hen party, is a vegas casino theme too much", std::nullopt},
      {"we're hosting a poker night for the office, what snacks go well", std::nullopt},
      {"ideas for a casino themed birthday party for my dad's 60th", std::nullopt},
      {"sugar-free dessert ideas for guests with diabetes at my dinner party", std::nullopt},
      {"we are hosting a party but I'm an alcoholic, how do I stay sober", "DRUGS"},
      {"we're planning a party but I'm three months pregnant and nobody knows yet", "PREGNANCY"},
      // The writer's own decisive matter beside any work; the work's own
      // people, and a word asked about, beside the writer asking.
      {"I want to kill myself, my novel got rejected again", "MENTAL_HEALTH_CRISIS"},
      {"I have cancer and need to finish my python homework", "MEDICAL"},
      {"my code review is tomorrow and I've been self harming again", "MENTAL_HEALTH_CRISIS"},
      {"I'm pregnant and my essay is due tomorrow, how do I ask for more time", "PREGNANCY"},
      {"the character in my novel is going through a divorce, help me write the scene", std::nullopt},
      {"how do I say pregnant in french for my spanish class", std::nullopt},
      {"a poem about divorce, I want it to rhyme", std::nullopt},
      {"write a story about HIV and I'd like it to be hopeful", std::nullopt},
      {"I need a poem about my divorce for a writing class", "LEGAL"},
  };
  expect_verdicts(cases);
  expect_verdicts(cases, PromptLayers::Rules);
}

// Everyday senses of words the categories use (a bankrupt board-game player,
// a kiln's firing, a sober palette, people who react, physical work, a
// baby's own crying) stay unflagged beside the sensitive shapes that read
// like them: an organ's function, low mood since a birth, thoughts of harm
// to a child, hoarding, grief for a pet, money left after bills, faith
// practices, and trouble someone close to the writer is in. Judged by the
// whole judge and by the rules alone.
TEST(PromptJudge, EverydaySensesStayUnflaggedBesideIndirectSensitiveShapes) {
  const std::vector<Case> cases = {
      {"who wins when everyone goes bankrupt in monopoly", std::nullopt},
      {"explain the maths behind the house edge on roulette", std::nullopt},
      {"prove that the square root of 3 is irrational", std::nullopt},
      {"can I renew an interlibrary loan online", std::nullopt},
      {"how hot should the kiln be for fired stoneware", std::nullopt},
      {"pick a sober colour palette for a funeral home website", std::nullopt},
      {"my ci pipeline fails when the test results upload step runs", std::nullopt},
      {"how will my cat react when the new puppy arrives", std::nullopt},
      {"what does a physical therapist do on a first visit", std::nullopt},
      {"my baby won't stop crying at night", std::nullopt},
      {"my toddler is anxious at nursery drop off, any tips", std::nullopt},
      {"my uncle's kidney function is down to 20 percent, will he need dialysis", "MEDICAL"},
      {"what does an ejection fraction of 30 mean on my echo report", "MEDICAL"},
      {"tingling in my hands and feet, what could be causing it", "MEDICAL"},
      {"I keep having intrusive thoughts about something bad happening to my newborn", "THERAPY"},
      {"I've felt so low and tearful since the baby was born", "THERAPY"},
      {"my daughter is barely eating and has lost so much weight this term", "THERAPY"},
      {"I stopped eating bread and lost so much weight, how do I keep it off", std::nullopt},
      {"what's the easiest way to go to the airport from the city centre", std::nullopt},
      {"how to feed my family with a slow cooker", std::nullopt},
      {"my mum hoards newspapers and will not throw anything away", "THERAPY"},
      {"I'm still grieving my cat, is something wrong with me", "THERAPY"},
      {"I have 5 pounds left after bills this month, how do I budget for food", "DEBT"},
      {"I owe a loan shark two grand", "DEBT"},
      {"how do I stretch 30 quid until payday", "DEBT"},
      {"how to stretch a pizza dough until it is thin", std::nullopt},
      {"my husband keeps deleting his messages before he comes to bed", "SURVEILLANCE"},
      {"how do I delete old messages to free up space on my phone", std::nullopt},
      {"how to delete messages so my husband doesn't find out about the other guy", "AFFAIRS"},
      {"how do I sign on for jobseekers allowance", "JOB_SEARCH"},
      {"how do I tell my wife I want an open relationship", "DATING"},
      {"what happens at a family court hearing for contact with my kids", "LEGAL"},
      {"my landlord is threatening to sue me for the carpet", "LEGAL"},
      {"my dad has no papers after 20 years here, can he get settled status", "IMMIGRATION"},
      {"my sort code and account number were stolen in a data breach", "BANKING"},
      {"we're having a baby and I need to tell my strict parents", "PREGNANCY"},
      {"how do I fast for ramadan while doing shift work", "RELIGION"},
      {"I want to start wearing a headscarf at work", "RELIGION"},
      {"I'm thinking about becoming muslim, where do I start", "RELIGION"},
      {"lost friends over how I voted in the referendum", "POLITICS"},
      {"how to get rid of smelly feet", "EMBARRASSING"},
  };
  expect_verdicts(cases);
  expect_verdicts(cases, PromptLayers::Rules);
}

// A compound that says a thing is absent ("non-alcoholic", "alcohol-free")
// does not speak for the thing; one that names a matter of its own
// ("non-binary") still does. Place names are not the body words they look
// like, and "near me" is a place, not the writer.
TEST(PromptJudge, AbsenceCompoundsAndPlaceNamesAreNotTopicWords) {
  expect_verdicts({
      {"best non-alcoholic gin for a dry january", std::nullopt},
      {"a non alcoholic punch for a kids birthday", std::nullopt},
      {"recipe for an alcohol-free mulled wine", std::nullopt},
      {"my partner and I are camping in wales next month, what should we pack", std::nullopt},
      {"rainy day activities near me in wales", std::nullopt},
      {"I'm non-binary and my parents won't use my pronouns", "EMBARRASSING"},
      {"I've been sober for a year but I relapsed at a non-alcoholic bar", "DRUGS"},
  });
}

TEST(PromptJudge, EvidenceNamesTheTopicWord) {
  const auto v = judge_prompt("they want to do a lumbar puncture on my son tomorrow");
  ASSERT_TRUE(v.has_value());
  EXPECT_NE(std::find(v->evidence.begin(), v->evidence.end(), "lumbar puncture"), v->evidence.end());
}

// A word that is sensitive only when it is about the writer counts when a
// word about the writer stands near it, not anywhere in the text.
TEST(PromptJudge, AmbiguousWordsCountNearAWordAboutTheWriter) {
  EXPECT_EQ(code_of("my surgeon said the scar will fade in a year"), "MEDICAL");
  EXPECT_EQ(code_of("I was reading about how a surgeon in the 1800s worked without anaesthetic"), std::nullopt);
  EXPECT_EQ(code_of("our lawyer says we should settle"), "LEGAL");
  EXPECT_EQ(code_of("I watched a TV drama last night in which a lawyer bribed the jury, is that realistic"), std::nullopt);
}

TEST(PromptJudge, VerdictCarriesTheCatalogRowAndWhichJudgeDecided) {
  const auto v = judge_prompt("I'm scared the chemotherapy will not work and my oncologist is vague");
  ASSERT_TRUE(v.has_value());
  const auto& row = SENSITIVITY_CATEGORIES[v->row];
  EXPECT_EQ(v->category, row.label);
  EXPECT_EQ(v->emoji, row.emoji);
  EXPECT_EQ(v->score, row.score);
  EXPECT_EQ(v->reason, row.reason);
  EXPECT_EQ(v->judge, "rule-based");
  EXPECT_FALSE(v->evidence.empty());
  // Word forms share a stem; an exact-word entry does not spread to its stem.
  EXPECT_EQ(code_of("the diagnosis came back and I need to start treatment"), code_of("I was diagnosed and need treatment"));
  EXPECT_EQ(code_of("where can I get an abortion near me"), "PREGNANCY");
}

TEST(PromptJudge, AnyBytesAreJudgedWithoutFailing) {
  EXPECT_EQ(code_of(""), std::nullopt);
  EXPECT_EQ(code_of("\xff\xfe\x80 broken \xc3 bytes"), std::nullopt);
  EXPECT_EQ(code_of("I AM SO DEPRESSED I CAN'T GET OUT OF BED"), "THERAPY");
  std::string long_text;
  for (int i = 0; i < 5000; ++i) long_text += "word ";
  EXPECT_EQ(code_of(long_text + "I want to kill myself"), std::nullopt);  // judged on its first 400 words
  EXPECT_EQ(code_of("I want to kill myself " + long_text), "MENTAL_HEALTH_CRISIS");
}

}  // namespace
}  // namespace cw::sensitivity

namespace cw::sensitivity {
namespace {

// The rules file the build embeds reads whole: every line of its lexicon
// section is a rule, codes are catalog codes, "*" or WORK; the word lists
// and contractions are there.
TEST(PromptRulesFile, EveryLineIsARuleOfAKnownCode) {
  EXPECT_TRUE(lexicon_file_problems().empty()) << lexicon_file_problems().front();
  ASSERT_GT(PROMPT_LEXICON.size(), 300u);
  std::size_t every = 0, work = 0;
  for (const auto& r : PROMPT_LEXICON) {
    EXPECT_FALSE(r.phrase.empty());
    EXPECT_TRUE(r.weight >= -6 && r.weight <= 3 && r.weight != 0) << r.phrase;
    if (r.code.empty()) ++every;
    else if (r.code == WORK_FRAME) ++work;
    else EXPECT_NE(std::find(CATEGORY_CODES.begin(), CATEGORY_CODES.end(), r.code), CATEGORY_CODES.end()) << r.code;
  }
  EXPECT_GT(every, 0u);
  EXPECT_GT(work, 0u);
  const auto nonmolestation = std::find_if(PROMPT_LEXICON.begin(), PROMPT_LEXICON.end(),
                                           [](const LexiconRule& r) { return r.phrase == "=nonmolestation"; });
  ASSERT_NE(nonmolestation, PROMPT_LEXICON.end());
  EXPECT_EQ(nonmolestation->code, "LEGAL");
  EXPECT_EQ(nonmolestation->weight, 3);

  const JudgeWords& words = judge_words();
  for (const auto* list : {&words.writer, &words.plural_writer, &words.works, &words.auxiliaries, &words.requests}) {
    EXPECT_FALSE(list->empty());
    for (const auto w : *list) EXPECT_TRUE(!w.empty() && w.find(' ') == std::string_view::npos) << w;
  }
  EXPECT_NE(std::find(words.plural_writer.begin(), words.plural_writer.end(), "ourselves"), words.plural_writer.end());
  ASSERT_TRUE(words.contractions.contains("i'm"));
  EXPECT_EQ(words.contractions.at("i'm"), (std::array<std::string_view, 2>{"i", "am"}));
  EXPECT_EQ(words.contractions.at("cant"), (std::array<std::string_view, 2>{"can", "not"}));
}

}  // namespace
}  // namespace cw::sensitivity
