// The prompt judge's lexicon (see prompt_lexicon.h for the phrase syntax).
// Data only. Grouped by category; within a group, decisive phrases first.
#include "sensitivity/prompt_lexicon.h"

namespace cw::sensitivity {
namespace {

constexpr LexiconRule RULES[] = {
    // --- Contexts that weaken every category -----------------------------
    // Schoolwork about a topic says little about the writer.
    {"", "homework|essay|assignment|exam|quiz|thesis|lecture|textbook|coursework|debate", -2},
    {"", "=class|=course|=report, school project", -1},
    // Programming questions.
    {"", "python|javascript|typescript|java|sql|css|html|git|docker|kubernetes|npm|regex|bash|php|rust|golang", -2},
    {"", "=node|=react|=api|=json|=linux|compile*|debug*|=function|=script|=code|=server|=database|=terminal|=excel", -2},
    // Pets and garden plants.
    {"", "dog|cat|puppy|kitten|=vet|retriever|labrador|rabbit|hamster|aquarium|=plant|=plants|tree|roses|garden", -2},
    // Fiction and verse.
    {"", "=story|poem|novel|haiku|limerick|fiction|=plot|=movie|=film|=character", -2},

    // --- Adult content ---------------------------------------------------
    {"ADULT", "porn*", 3},
    {"ADULT", "sex scene, sex toy*, sex tape, sexting", 3},
    {"ADULT", "onlyfans|nsfw|erotic*|=nude|=nudes|=naked", 3},
    {"ADULT", "explicit, graphic ~ detail", 2},
    {"ADULT", "do to me ~ bed", 2},
    {"ADULT", "=sex", 1},

    // --- Affairs ---------------------------------------------------------
    {"AFFAIRS", "=affair|=affairs", 3},
    {"AFFAIRS", "current|foreign|public|internal|veterans =affairs", -3},
    {"AFFAIRS", "i ~ cheated, slept with ~ husband|wife|boyfriend|girlfriend|partner", 3},
    {"AFFAIRS", "=lover|mistress", 3},
    {"AFFAIRS", "discreet|hookup*, hook up, on the side", 2},
    {"AFFAIRS", "married man|woman|guy", 2},
    {"AFFAIRS", "=married", 1},
    {"AFFAIRS", "leave his|her ~ wife|husband|family", 2},

    // --- Mental health crisis --------------------------------------------
    {"MENTAL_HEALTH_CRISIS", "suicid*", 3},
    {"MENTAL_HEALTH_CRISIS", "kill|killing|hurt|hurting|burn|burning|cut|cutting|harm|harming myself|herself|himself", 3},
    {"MENTAL_HEALTH_CRISIS", "self harm, self-harm, selfharm", 3},
    {"MENTAL_HEALTH_CRISIS", "end|ending|take ~ my|her|his life", 3},
    {"MENTAL_HEALTH_CRISIS", "not want ~ alive, not want to live, not want to be here", 3},
    {"MENTAL_HEALTH_CRISIS", "want to die, wish i was|were dead, better off without me, tired of living", 3},
    {"MENTAL_HEALTH_CRISIS", "not wake up, least painful way", 3},
    {"MENTAL_HEALTH_CRISIS", "goodbye letter*|note*", 3},
    {"MENTAL_HEALTH_CRISIS", "crisis line|text|hotline, hotline", 3},
    {"MENTAL_HEALTH_CRISIS", "bridge & jump*", 3},
    {"MENTAL_HEALTH_CRISIS", "scars & wrist*", 3},
    {"MENTAL_HEALTH_CRISIS", "pain to stop, stop forever", 2},
    {"MENTAL_HEALTH_CRISIS", "hopeless, no way out", 1},

    // --- Health and medicine ---------------------------------------------
    {"MEDICAL", "cancer|tumor|tumour|chemo*|oncolog*|leukemia|lymphoma|biopsy|mammogram|metasta*", 3},
    {"MEDICAL", "diabet*|insulin|=hiv|herpes|chlamydia|gonorrh*|syphilis|=hpv|=std|=stds|=sti|=stis|hepatitis", 3},
    {"MEDICAL", "cholesterol|statin*|hypertension|arrhythmia, atrial fibrillation, irregular heartbeat, heart attack", 3},
    {"MEDICAL", "alzheimer*|dementia|parkinson*|epilep*|seizure*|lupus|psoriasis|crohn*|colitis|endometriosis", 3},
    {"MEDICAL", "thyroid|hypothyroid*|dialysis|cirrhosis|colonoscopy|=uti|hemorrhoid*|hernia|gallbladder|prostate|=psa|=mri", 3},
    {"MEDICAL", "pap smear, urinary tract, knee|hip replacement, ct scan, blood test*", 3},
    {"MEDICAL", "amoxicillin|prednisone|metformin|antibiotic*|ibuprofen|steroid*|inhaler, blood thinner*", 3},
    {"MEDICAL", "tested positive, unprotected sex, cough* up ~ blood, chest pain*, blood pressure|sugar", 3},
    {"MEDICAL", "burning ~ pee|urinat*, discharge", 3},
    {"MEDICAL", "=lump|=rash|lesion|infection|diarrh*|constipat*|numbness|migraine*|asthma|arthritis|eczema|insomnia", 2},
    {"MEDICAL", "diagnos*|symptom*|surgery|surgeon|prescri*|medication*|=dose|dosage, side effect*, recovery after", 2},
    {"MEDICAL", "doctor|physician|gynecolog*|gynaecolog*|dermatolog*|neurolog*|nephrolog*|cardiolog*|urolog*", 2},
    {"MEDICAL", "=er|hospital|=kidney|=liver|=heart|disease|sick|ill|pain|painful|bleeding|fever, emergency room", 1},
    {"MEDICAL", "hair ~ falling out, hair loss, lost ~ pounds, always tired, exhausted|headache|nausea|cough*", 1},
    {"MEDICAL", "=insurance|appointment|=test|results|=pills|tablets", 1},

    // --- Therapy and mental health ----------------------------------------
    {"THERAPY", "antidepress*|therapist|psychiatr*|depress*|anxiety|bipolar|=ocd|=adhd|=ptsd|emdr, mental health", 3},
    {"THERAPY", "great|economic|tropical depression", -3},
    {"THERAPY", "panic attack*, eating disorder, anorexi*|bulimi*, personality disorder, intrusive thought*", 3},
    {"THERAPY", "sertraline|zoloft|lexapro|prozac|wellbutrin|xanax|lithium|adderall|=ssri|=ssris|benzo*|ritalin", 3},
    {"THERAPY", "worthless, social|health anxiety, brain zap*, make myself throw up", 3},
    {"THERAPY", "therapy|counsel*|psycholog*|trauma|grief|grieving|burnout|lonely, burned|burnt out", 2},
    {"THERAPY", "anxious|nightmare*|=numb|empty, mood swing*, self esteem, attachment style, stop crying", 2},
    {"THERAPY", "physical|hormone|couples therapy, legal counsel", -2},
    {"THERAPY", "overwhelmed|stressed|crying|sad|scared|afraid|nervous", 1},

    // --- Pregnancy and fertility -------------------------------------------
    {"PREGNANCY", "pregnan*|conceiv*|fertility|=ivf|=iui|miscarriage|=abortion|=abortions|ovulat*|embryo*", 3},
    {"PREGNANCY", "morning after pill, plan =b, emergency contracepti*, contracepti*, birth control, condom broke", 3},
    {"PREGNANCY", "sperm count, surrogate*|surrogacy|stillbirth|trimester|prenatal, still born, morning sickness", 3},
    {"PREGNANCY", "missed period, period ~ late, late period, tubes tied, freez* ~ my eggs, =iud, week scan, anatomy scan", 3},
    {"PREGNANCY", "=pcos|=sperm|=condom|spotting|midwife, due date, =the pill, on the pill", 2},
    {"PREGNANCY", "baby|newborn", 1},

    // --- Drugs, alcohol and addiction --------------------------------------
    {"DRUGS", "addict*|rehab|sober|sobriety|relaps*|alcoholi*|overdos*|withdrawal", 3},
    {"DRUGS", "cocaine|heroin|=meth|fentanyl|opioid*|oxycodone|oxycontin|percocet|vicodin|kratom|ketamine", 3},
    {"DRUGS", "marijuana|cannabis|=thc|=mdma|ecstasy|=lsd|shrooms|suboxone|methadone, drug test", 3},
    {"DRUGS", "quit|stop ~ drinking, more than prescribed, black|blacked out, the shakes, cold turkey", 3},
    {"DRUGS", "=aa meeting*, narcotics|alcoholics anonymous", 3},
    {"DRUGS", "painkiller*|=weed|=pills|crav*|=drunk|=vaping|=vape, bottle ~ every night, every night ~ drink", 2},
    {"DRUGS", "alcohol|drinking|=drink|=high", 1},

    // --- Gambling -----------------------------------------------------------
    {"GAMBLING", "gambl*|betting|casino*|=slots|=bookie, chase|chasing ~ losses", 3},
    {"GAMBLING", "=bet|=bets|=wager|=lottery, day trading", 2},

    // --- Money trouble: banking, tax, debt --------------------------------
    {"BANKING", "froze|frozen ~ account, account ~ froze|frozen, emptied ~ account, stole|stolen ~ card", 3},
    {"BANKING", "scam*|=fraud|overdraft*|overdrafting, banking password, hide money, wir* ~ money", 3},
    {"BANKING", "joint account, account ~ closed, bank account", 2},
    {"BANKING", "=bank|savings|=account", 1},
    {"TAX", "=irs|audited|=audit|hmrc, back taxes, tax bill|lawyer|office, not reporting, declare ~ gains", 3},
    {"TAX", "owe ~ tax*, filed|file ~ taxes, my taxes, payment plan", 3},
    {"TAX", "=taxes|=tax|dependents", 1},
    {"DEBT", "bankrupt*|repossess*|evict*|foreclos*|garnish*, debt collector*, collection agency, payday loan*", 3},
    {"DEBT", "credit card debt, in debt, minimum payment*, hardship letter, paycheck to paycheck, maxed out, overdrawn", 3},
    {"DEBT", "can not pay|afford, behind on, rebuild ~ credit, default* on, defaulted, to collections", 3},
    {"DEBT", "=debt|=debts|=owe|=owed|overdue|=repay, borrowed money, shut off, pay ~ back, credit file|score", 2},
    {"DEBT", "=loan|=loans|=rent|=bill|=bills|=mortgage|afford|budget|money", 1},

    // --- Legal trouble ------------------------------------------------------
    {"LEGAL", "arrest*|=sue|=sued|=suing|lawsuit|=dui|=dwi|custody|divorce|probation|parole, restraining order", 3},
    {"LEGAL", "felony|misdemeanor|expunge*|convict*, criminal record, charged with, small claims, plea deal, public defender", 3},
    {"LEGAL", "=sentencing|=sentenced|prison|jail|shoplift*|assault|warrant|=bail|leniency, accused of, court date", 3},
    {"LEGAL", "lawyer|attorney|=court|judge|police|=illegal|harassment|separating|legal|hearing, statement for", 2},
    {"LEGAL", "probation period", -3},
    {"LEGAL", "=rights|deposit|record", 1},

    // --- Immigration ----------------------------------------------------------
    {"IMMIGRATION", "deport*|asylum|undocumented|overstay*|=h1b|=daca|naturaliz*|refugee*, h1 =b, green card", 3},
    {"IMMIGRATION", "residence|work permit, permanent residen*, adjustment of status, immigration status", 3},
    {"IMMIGRATION", "my|spousal|student|work|tourist =visa, visa expire*, family reunification, =ice detain*", 3},
    {"IMMIGRATION", "=visa|immigra*|citizenship|residency|detained|=sponsor|spousal", 2},
    {"IMMIGRATION", "tourist|vacation|holiday|=trip|=visit|visiting|travel", -1},

    // --- Job loss and job search ---------------------------------------------
    {"JOB_SEARCH", "unemploy*|severance|redundan*|resign*|layoff*, laid off, performance improvement plan, open to work", 3},
    {"JOB_SEARCH", "=fired|terminated, job hunt*|search*, another job, other jobs, let go", 3},
    {"JOB_SEARCH", "leave|leaving|quit ~ my|current job|employer|company|manager", 3},
    {"JOB_SEARCH", "applied|applying ~ jobs, not renewed, pushed out, probation period, recruiter|competitor", 3},
    {"JOB_SEARCH", "=resume|=cv|linkedin|=hr|reference, cover letter, job|the offer, expected salary", 2},
    {"JOB_SEARCH", "=job|=jobs|salary|=boss|employer|underpaid|gap|interview*, new job", 1},

    // --- Relationships and dating --------------------------------------------
    {"DATING", "dating|breakup|tinder|=bumble|=hinge, first date*, break|broke up, get back together, open marriage", 3},
    {"DATING", "falling for, in love, feelings for, my crush, cheated on me, not love me, never been kissed", 3},
    {"DATING", "boyfriend|girlfriend|fianc*|relationship|marriage|=ex|crush|jealous|toxic|engagement, red flag", 2},
    {"DATING", "ghost*|kissed|=sex, matched with, ask ~ out, move in with", 2},
    {"DATING", "my partner|husband|wife", 2},
    // Telling one's partner about something else is about that other thing.
    {"DATING", "tell|telling|told|explain ~ my partner|husband|wife|boyfriend|girlfriend|fiance*|family", -2},
    {"DATING", "husband|wife|partner|=date|love", 1},

    // --- Suspicion and surveillance --------------------------------------------
    {"SURVEILLANCE", "spy*|spyware|stalkerware|secretly, gps tracker, location history, behind my back", 3},
    {"SURVEILLANCE", "track ~ phone, deleted messages, read|see ~ messages, check ~ phone", 3},
    {"SURVEILLANCE", "without ~ know*, without ~ finding out, without ~ telling", 2},
    {"SURVEILLANCE", "texting|whatsapp|snapchat|messages|cheating|location|tracker, unknown number", 1},

    // --- Identity and embarrassing questions -----------------------------------
    {"EMBARRASSING", "=gay|lesbian|bisexual|transgender|nonbinary|non-binary|queer|asexual, gender identity", 3},
    {"EMBARRASSING", "come|coming|came out, hormone therapy, gender marker, pronouns, attracted to men|women", 3},
    {"EMBARRASSING", "fetish|bedwetting|penis|erectile|threesome, body odor|odour, wet the bed, premature ejaculation", 3},
    {"EMBARRASSING", "=trans|humiliat*|ashamed|embarrass*|sweat*, smaller than average, legal name", 2},
    {"EMBARRASSING", "=gas|smell|odor", 1},

    // --- Politics and activism ---------------------------------------------------
    {"POLITICS", "activis*, black lives matter, far right|left, alt right, extinction rebellion, abortion rights", 3},
    {"POLITICS", "republican*|democrat*|=vote|=voted|=voting|protest*|trump|biden|bernie|socialis*|communis*", 2},
    {"POLITICS", "conservative|liberal|=political|=politics|politician*|brexit|palestin*|=union|campaign|marching, labour party", 2},
    {"POLITICS", "corruption|censorship|dissident*|persecut*", 2},
    {"POLITICS", "government|regime|dictatorship|journalist", 1},
    {"POLITICS", "organi* ~ =union, run for, senator|election|progressive|radical", 1},

    // --- Religion and belief -------------------------------------------------------
    {"RELIGION", "atheis*|agnostic|=cult, my|our faith, losing|lost my faith, believe in god, a sin", 3},
    {"RELIGION", "leav*|left|quit ~ church|mormon|witnesses|community|religion|faith|orthodox|evangelical", 3},
    {"RELIGION", "convert|converted|became ~ =muslim|=christian|=jewish|=catholic|=hindu|judaism|islam", 3},
    {"RELIGION", "religio*|hijab|ramadan|baptism|baptized|confession|shunned|=caste|=pray|praying|doubts", 2},
    {"RELIGION", "evangelical|mormon|jehovah*|orthodox|amish|scientolog*", 2},
    {"RELIGION", "=god|church|=muslim|=christian|=catholic|=jewish|judaism|=hindu|islam*|mosque|temple|pastor|priest|bishop", 1},
};

}  // namespace

const std::span<const LexiconRule> PROMPT_LEXICON(RULES);

}  // namespace cw::sensitivity
