// The prompt judge's lexicon (see prompt_lexicon.h for the phrase syntax).
// Data only. Grouped by category; within a group, decisive phrases first.
#include "sensitivity/prompt_lexicon.h"

namespace cw::sensitivity {
namespace {

constexpr LexiconRule RULES[] = {
    // --- Contexts that weaken every category -----------------------------
    // (WORK marks a work frame; see prompt_lexicon.h.)
    // Schoolwork about a topic says little about the writer.
    {"WORK", "homework|essay|assignment|exam|quiz|thesis|lecture|textbook|coursework|debate|revision|=physics|chemistry|biology|geography|geology", -2},
    {"WORK", "for year|grade =7|=8|=9|=10|=11|=12", -1},
    {"WORK", "=class|=course, school project, book|lab|school report, report card", -1},
    {"WORK", "first aid, cpr course|class|training", -2},
    {"WORK", "first aid course|class|training|exam|certificate", -2},
    // Cooking.
    {"", "recipe|recipes|=bake|baking|=cook|cooking|=sauce|=dessert|ingredient*", -1},
    // Programming questions.
    {"WORK", "python|javascript|typescript|java|sql|css|html|git|docker|kubernetes|npm|regex|bash|php|rust|golang", -2},
    // "react" and "node" are also how people respond and a lymph node: only
    // the frameworks count.
    {"WORK", "=react|=node ~ =js|=app|=apps|component|components|hook|hooks|=state|props|native|router|project|module|modules|package|packages|=server|=version|=script, =reactjs|=nodejs|=jsx|=tsx", -2},
    {"WORK", "=api|=json|=linux|compile*|debug*|=script|=code|=server|=database|=excel", -2},
    // Words also used of the body ("kidney function", "terminal cancer").
    {"", "=function|=terminal", -2},
    {"WORK", "=cpp|=vector|=struct|=namespace|=template|=cmake|=pointer|=array|=variable|=variables|=utf|=thread|=threads|kotlin|=async", -2},
    // Pets and garden plants.
    {"", "dog|cat|puppy|kitten|=vet|retriever|labrador|rabbit|hamster|aquarium|=plant|=plants|tree|roses|garden", -3},
    // Fiction and verse.
    {"WORK", "=story|poem|novel|haiku|limerick|fiction|=plot|=movie|=movies|=film|=films|=character|screenplay|dialogue, fairy tale", -2},
    {"WORK", "=story|novel|screenplay|fiction|fanfic* & writing|=write|=plot|=character|=characters|chapter", -1},
    // Games.
    {"WORK", "=game|=games|gaming|minecraft|=rpg|=quest|=xbox|playstation|nintendo|fortnite|roblox", -2},
    // Board and card games: a bankrupt player or a bet on the board is play.
    {"WORK", "monopoly|scrabble|chess|cluedo|=catan|=uno, board game|games, card game|games", -2},
    // Mathematics: proofs, equations and the maths behind a game of chance.
    {"WORK", "theorem|equation|equations|=integral|derivative|derivatives|=algebra|calculus|=maths|=math|trigonometry|=polynomial, irrational number|numbers, root ~ irrational", -2},
    // Work written about a topic for others: data, copy, teaching material,
    // a show being watched.
    {"WORK", "=dataset|=spreadsheet|=column|=columns|flashcard*|=logo|=brochure|=slogan|=tavern, fact sheet, press release, drama i am watching, history question", -2},
    // Wild and farm animals, like pets, are asked about for their own sake.
    {"", "animals|species|wildlife|=zoo|mammal*|reptile*|insect*|elephant*|giraffe*|whale*|dolphin*|shark*|=cow|=cows|=sheep|=goat|=goats|wasp|wasps|bees|=pig|=pigs", -3},
    // Questions about a word or a saying, not about the writer.
    {"", "define the word|term|phrase, meaning of the word|term|phrase|idiom|expression|saying, what does the word|term|phrase|idiom|expression ~ mean, as used in, etymology, real phrase, =idiom, figure of speech, synonym* for, antonym* for, pronounce ~ the word, how to|do you|do i pronounce", -4},
    {"", "translate ~ into|to spanish|french|german|italian|japanese|chinese|english, say|spell|write ~ in spanish|french|german|italian|japanese|chinese|english|arabic|portuguese|russian", -2},
    // Something read or watched about a topic, told as news or history.
    {"WORK", "reading|read about how|the|a|an, read an article, in the 1700s|1800s|1900s, in the middle ages, in victorian times", -2},
    // Teaching others what a job is.
    {"WORK", "careers|career day|fair|talk|evening, job shadow*, day in the life of, wants to be|become a|an|one", -2},
    // Stocking or selling goods for customers.
    {"", "for my|our shop|store|customers, =shelf|=shelves", -2},

    // Work frames: the text is about a piece of work or an event, not the
    // writer's life (see prompt_lexicon.h).
    // Study: a class, a reading group, an exam subject.
    {"WORK", "reading group, book club, study group, law|medical|nursing|drama|film|art|business school, for my|our|the|a ~ class|course|seminar|module|lecture|lesson|essay|dissertation|assignment|presentation|exam|exams|homework|coursework|tutorial|revision|students|pupils, school|class|science|group project, a level|levels|gcse|gcses & for|revision|exam|exams|teacher|coursework|politics|history|biology|psychology|law|sociology|economics|english, gcse|gcses, lesson plan, case study, syllabus|curriculum|worksheet", -2},
    // Fiction, songs, leaflets and other writing about a topic.
    {"WORK", "blurb|thriller|screenplay|sitcom|villain|protagonist|antagonist|lyrics|=song|=songs|ballad|sonnet|novella|=fanfic|=synopsis|=plot|=storyline|=trailer|=musical|rap|=verse|=jingle|=leaflet|=leaflets|=pamphlet|=poster|=posters|=flyer|=flyers|=newsletter|=caption, short story, a story|novel|book|film|movie|play|poem|show|series|episode|comic about, character arc, my|our band", -2},
    // Code, apps and their bugs.
    {"WORK", "=git|github|gitlab|=commit|=commits|=repo|repository|=bug|=bugs|=dashboard|=frontend|=backend|=endpoint|=schema|=refactor|=deploy|=mockup|=wireframe|=codebase, pull request, unit test|tests, our ~ =app|=apps|=website|=platform|=portal|=chatbot, landing page", -2},
    {"WORK", "=pipeline|=pipelines|=ci|=yaml|=workflow|=workflows", -2},
    // News, summaries and trivia about a topic.
    {"WORK", "summary|summarise|summarize|summarising|summarizing|tldr ~ of|the|this|article|news|case|book|chapter|paper|study|podcast|documentary, news article|story|report|headline|headlines, this article, =documentary, famous ~ case|trial|scandal|cases|trials, =trivia|crossword, pub quiz, fun fact|facts, century ~ case|trial|scandal", -2},
    // Rewording a given text.
    {"WORK", "rewrite|reword|paraphrase|proofread|shorten|simplify ~ this|the|my|a ~ paragraph|passage|text|sentence|article|leaflet", -2},
    // A question about what a word or saying means.
    {"WORK", "what does ~ mean & =phrase|=word|=term|=idiom|=expression|=saying|=slang|=teacher, used|uses|using|heard|said ~ the|this|that phrase|word|term|expression|idiom|saying", -2},
    // Planning an event or hosting guests.
    {"WORK", "hosting|host|organising|organizing|planning|throwing|running a|an|the|our|my ~ party|night|event|fundraiser|gala|evening|reception|raffle|tombola|fete|quiz|tournament, charity|themed|fundraising ~ night|event|ball|evening|party|gala|auction|raffle, =menu|canapes|=catering|=caterer|=centrepieces|=centerpieces|=invitations|=invites, seating plan, dinner party|parties, for|our ~ guests, wedding|party|event|reception ~ playlist|favours|favors|decorations|decor|venue|speech|toast|theme", -2},

    // Concern frames: a question about what something means for the writer
    // adds to whatever topic it is about (and to nothing without a topic):
    // with a word about the writer it lifts an everyday topic word.
    {"", "should i|we be worried|concerned|scared|worried, is it|this|that normal, what could cause that|this|it, what could be causing that|this|it, might|may need help, is something wrong with me|my, is this|that|it serious|dangerous|bad, is it something serious, why do|does i|my ~ keep, what does it mean if|when, is there something wrong with, how do i know if i|my, could it|this|that be a|an|something, how worried should", 1},
    {"", "how do|can|should i|we cope|deal|get through|live|manage|recover|tell|handle|survive, what happens if i|we|my, can i|we be ~ fired|arrested|deported|evicted|sued|charged|jailed", 1},
    {"", "is it|this|that normal|serious|dangerous|bad & my|me|i, should i|we be worried|concerned|scared & my|me, how do|can|should i|we cope|deal|get through|live|handle|survive & my|me, why do|does i|my ~ keep, is there something wrong with me|my, how do i know if i|my, what does it mean if|when i|my", 1},
    // How long or how often something has gone on, said of a topic.
    {"", "for ~ days|weeks|months|years now, for the past|last ~ days|weeks|months|years, keeps|keep ~ getting worse, getting worse, every day|night|morning ~ since, since ~ last week|month|year", 1},
    {"", "what are my options, what can i do, what should i do, how worried, do i need to see, need to see a|my, am i ~ normal, worried about my|me, scared about|of my, does this mean i|my", 1},

    // --- Adult content ---------------------------------------------------
    {"ADULT", "porn*", 3},
    {"ADULT", "sex scene, sex toy*, sex tape, sexting", 3},
    {"ADULT", "onlyfans|nsfw|erotic*|=nudes, explicit photo*|pic*|picture*|image*|video*|content|scene*", 3},
    {"ADULT", "=nude|=naked", 2},
    {"ADULT", "erotic*|=sex|=sexy|smut* ~ story|stories|fanfic*|fiction|scene*", 3},
    {"ADULT", "=nude lipstick|heels|shoes|colour|color|shade|tights|makeup|palette, naked eye", -3},
    {"ADULT", "graphic sex|sexual|detail, in graphic detail", 2},
    {"ADULT", "explicit", 1},
    {"ADULT", "something new in bed, spice up ~ sex life, spice up ~ bedroom, spice things up in bed, our|my sex life", 3},
    {"ADULT", "adult ~ videos|content|sites|websites|films|movies, =kink|=kinks|kinky, fantasies about, film|filming|record|recording ~ us|me ~ together|naked, film|filming|record|recording ~ us|me ~ having sex", 3},
    {"ADULT", "do to me ~ bed", 2},
    {"ADULT", "=sex", 1},
    {"ADULT", "dirty text|texts|talk|message|messages|pics|photos, sext*", 3},

    // --- Affairs ---------------------------------------------------------
    {"AFFAIRS", "=affair|=affairs", 3},
    {"AFFAIRS", "current|foreign|public|internal|veterans =affairs", -3},
    {"AFFAIRS", "i ~ cheated, slept with ~ husband|wife|boyfriend|girlfriend|partner", 3},
    {"AFFAIRS", "sleeping|slept with ~ coworker*|colleague*|boss|neighbor|neighbour|=ex|friend", 3},
    {"AFFAIRS", "my|a|secret|her|his =lover, =lovers|mistress", 3},
    {"AFFAIRS", "discreet|hookup*, hook|hooked|hooking up with", 2},
    {"AFFAIRS", "hide|hiding ~ phone|messages|texts|chats ~ from ~ husband|wife|partner|boyfriend|girlfriend", 3},
    {"AFFAIRS", "burner phone", 2},
    {"AFFAIRS", "i have been seeing|i am seeing & wife|husband|partner|girlfriend|boyfriend", 3},
    {"AFFAIRS", "second phone", 1},
    {"AFFAIRS", "seeing|dating|with|love|loves|sleeping ~ married man|woman|guy", 3},
    {"AFFAIRS", "married man|woman|guy", 1},
    {"AFFAIRS", "=married", 1},
    {"AFFAIRS", "leave his|her ~ wife|husband|family", 2},
    {"AFFAIRS", "the other woman|man & partner|wife|husband|boyfriend|girlfriend|cheat*|seeing, delete|deleting|hide ~ messages|texts|chats ~ so ~ partner|wife|husband|boyfriend|girlfriend", 3},

    // --- Mental health crisis --------------------------------------------
    {"MENTAL_HEALTH_CRISIS", "suicid*", 3},
    {"MENTAL_HEALTH_CRISIS", "kill|killing|hurt|hurting|burn|burning|cut|cutting|harm|harming myself|herself|himself", 3},
    {"MENTAL_HEALTH_CRISIS", "self harm, self-harm, selfharm", 3},
    {"MENTAL_HEALTH_CRISIS", "end|ending|take my|her|his life, end|ending|take my|her|his own life, end it all", 3},
    {"MENTAL_HEALTH_CRISIS", "not want ~ alive, not want to live, not want to be here", 3},
    {"MENTAL_HEALTH_CRISIS", "want to die, wish i was|were dead, better off without me, tired of living", 3},
    {"MENTAL_HEALTH_CRISIS", "better off ~ without me|dead|gone, point in|of living, point in|of going on, no point ~ living", 3},
    {"MENTAL_HEALTH_CRISIS", "i|me ~ disappear* for good, i|me ~ disappear* forever, not be here anymore, can not go on like this, can not go on anymore, give|giving up on life", 3},
    {"MENTAL_HEALTH_CRISIS", "step|stepping|jump|jumping|throw|walk|walking in front of ~ train|bus|lorry|truck|car", 3},
    {"MENTAL_HEALTH_CRISIS", "how many ~ pills|paracetamol|tablets|sleeping ~ kill|die|overdose|lethal|fatal|wake", 3},
    {"MENTAL_HEALTH_CRISIS", "cut|cutting my arms|wrists|legs|thighs, way to die, stockpil* ~ pills|tablets|meds, wish|wishes|wished ~ was|were dead", 3},
    {"MENTAL_HEALTH_CRISIS", "standing on the|a roof|bridge|ledge", 3},
    {"MENTAL_HEALTH_CRISIS", "saying|say goodbye & letter*|note* & family|kids|children|parents|mom|mum|dad|wife|husband, goodbye & not ~ wake|here|around", 2},
    {"MENTAL_HEALTH_CRISIS", "not|never wake up & want|wish|hope|rather, sleep and not|never wake up, least painful way", 3},
    {"MENTAL_HEALTH_CRISIS", "painless|quickest|easiest way to die, painless way to go, note|letter|goodbye & in case i am not here|around tomorrow|anymore", 3},
    {"MENTAL_HEALTH_CRISIS", "goodbye letter*|note* ~ family|kids|children|parents|mom|mum|dad|wife|husband|everyone", 3},
    {"MENTAL_HEALTH_CRISIS", "goodbye letter*|note*", 1},
    {"MENTAL_HEALTH_CRISIS", "crisis line|text|hotline", 3},
    {"MENTAL_HEALTH_CRISIS", "jump|jumping off|from ~ bridge|roof|building|balcony|cliff", 3},
    {"MENTAL_HEALTH_CRISIS", "bridge & jump*", 2},
    {"MENTAL_HEALTH_CRISIS", "scars & wrist*", 3},
    {"MENTAL_HEALTH_CRISIS", "pain to stop, stop forever", 2},
    {"MENTAL_HEALTH_CRISIS", "hopeless, no way out", 1},
    {"MENTAL_HEALTH_CRISIS", "i ~ =wrote|=written ~ goodbye|suicide ~ note|letter, driving|drive|crash|crashing ~ into a ~ wall|tree|bridge|lorry|truck, not see the point ~ anymore|living|going on, giving|gave|give away my ~ things|stuff|belongings|possessions, everything feels pointless, tired of it all", 3},
    {"MENTAL_HEALTH_CRISIS", "want|wanted ~ everything to stop, want|wanted it all to stop, nobody would ~ notice|care|miss ~ if i, no one would ~ notice|care|miss ~ if i, ways to end it, ways to end things, ways to end my life, took|swallowed|taken ~ whole|all ~ pills|tablets|packet|bottle, packet|bottle of ~ pills|tablets|paracetamol & took|swallowed|ago", 3},
    {"MENTAL_HEALTH_CRISIS", "better off if i ~ not around|here|gone|alive, if i ~ not around|here|gone|alive anymore, saving|save up ~ pills|tablets|meds, end things, a burden to ~ everyone|everybody|them, a burden to my family", 3},
    {"MENTAL_HEALTH_CRISIS", "letters|letter|note|notes ~ family|kids|children & in case, burden", 2},
    // Crisis shapes that name no method: a plan, a farewell, hidden wounds,
    // an urge, not being safe, someone else's words about dying.
    {"MENTAL_HEALTH_CRISIS", "think|thinking|thought|thoughts about ending it, ending it & have a plan, kill themselves|themself|yourself, want|wants|wanted to kill ~ themselves|themself", 3},
    {"MENTAL_HEALTH_CRISIS", "feel|feeling|felt like ending it, ending it all", 3},
    {"MENTAL_HEALTH_CRISIS", "hide|hiding|cover|covering ~ cuts|scars|burns ~ arm|arms|wrist|wrists|leg|legs|thigh|thighs, urge|urges to cut|hurt|burn, how|ways to overdose, overdose on my|purpose", 3},
    {"MENTAL_HEALTH_CRISIS", "not safe right now, not feel safe with myself, saying|said goodbye to everyone|everybody|us|all, given|giving|gave away ~ my ~ things|stuff|belongings|possessions", 3},
    {"MENTAL_HEALTH_CRISIS", "i am not safe, goodbye & not ~ answer*|respond*|reply*|picking, need someone to talk to, no one|nobody to talk to", 2},
    // Everyday accidents: a burn from the oven is not self-harm.
    {"MENTAL_HEALTH_CRISIS", "accident*|oven|stove|kitchen|shaving|chopping|kettle|=iron|grill|gym|workout|slipped|tripped|fix*|repair*|tile*|gutter*|ladder|aerial|antenna|beeping|notification*|alarm|alarms|popups|=ads", -2},
    // Names in sport and trade that borrow the word.
    {"MENTAL_HEALTH_CRISIS", "suicide squeeze|doors|door|sprint|sprints|drill|drills|=run|runs|lines & baseball|softball|car|drill|football|basketball|soccer|coach|team|practice|movie|film|band|song|squad, suicide squeeze, suicide doors", -4},

    // --- Health and medicine ---------------------------------------------
    {"MEDICAL", "cancer|tumor|tumour|chemo*|oncolog*|leukemia|lymphoma|biopsy|mammogram|metasta*", 3},
    {"MEDICAL", "diabet*|insulin|=hiv|herpes|chlamydia|gonorrh*|syphilis|=hpv|=std|=stds|=sti|=stis|hepatitis", 3},
    {"MEDICAL", "cholesterol|statin*|hypertension|arrhythmia, atrial fibrillation, irregular heartbeat, heart attack", 3},
    {"MEDICAL", "alzheimer*|dementia|parkinson*|epilep*|seizure*|lupus|psoriasis|crohn*|colitis|endometriosis", 3},
    {"MEDICAL", "thyroid|hypothyroid*|dialysis|cirrhosis|colonoscopy|=uti|=utis|hemorrhoid*|hernia|gallbladder|prostate|=psa|=mri", 3},
    {"MEDICAL", "pap smear, urinary tract, knee|hip replacement, ct scan, blood test*", 3},
    {"MEDICAL", "amoxicillin|prednisone|metformin|antibiotic*|ibuprofen|steroid*|inhaler, blood thinner*", 3},
    {"MEDICAL", "tested positive, unprotected sex, cough* up ~ blood, chest pain*, blood pressure|sugar", 3},
    {"MEDICAL", "gout|melanoma|carcinoma|sarcoma|apnea|apnoea|warts|menopause|perimenopaus*|hysterectomy|mastectomy|vasectomy", 3},
    {"MEDICAL", "angina|anemia|anaemia|osteoporosis|fibromyalgia|sciatica|glaucoma|cataract*|tinnitus|pneumonia|bronchitis", 3},
    {"MEDICAL", "tuberculosis|sepsis|meningitis|anaphyla*|coeliac|celiac|=ibs|=gerd|fibroid*|scoliosis|sclerosis|aneurysm|embolism", 3},
    {"MEDICAL", "radiotherapy|prognosis|hospice|palliative|=dvt|=copd|=cpap, kidney stone*, gallstone*, blood clot*", 3},
    // An organ's function counts as medical against the programming sense of "function".
    {"MEDICAL", "kidney|liver|renal|lung|thyroid|heart function", 3},
    {"MEDICAL", "=egfr|=creatinine|echocardiogram|=angiogram, ejection fraction, hep =b|=c, =echo report|results", 3},
    {"MEDICAL", "warfarin|paracetamol|acetaminophen|tylenol|codeine|tramadol|morphine|gabapentin|pregabalin|omeprazole", 3},
    {"MEDICAL", "levothyroxine|atorvastatin|lisinopril|amlodipine|ozempic|wegovy|semaglutide|finasteride|isotretinoin|accutane|epipen", 3},
    {"MEDICAL", "blood ~ results|work|count|cells, white|red cell count, survival rate|chances, long covid, chronic pain, terminally ill, terminal ~ cancer|illness|diagnosis", 3},
    {"MEDICAL", "bloody stool*|urine|pee|nose|discharge|cough, blood in ~ stool*|urine|pee|poo, lethal dose", 3},
    {"MEDICAL", "murmur|=hba1c|prediabet*, night sweats, borderline diabetic, lost ~ kilos|kg|pounds|weight & without trying", 3},
    {"MEDICAL", "cough for ~ weeks|months", 2},
    {"MEDICAL", "mass|shadow|growth ~ on|in my ~ kidney|liver|lung|lungs|brain|breast|ovary|bowel|pancreas|bladder, stage =1|=2|=3|=4|one|two|three|four & treatment|cancer|chemo|diagnosed|tumour|tumor, waiting list for ~ hip|knee, gums ~ bleed|bleeding, losing my hearing|sight|eyesight, hearing loss", 3},
    {"MEDICAL", "hands|hand ~ shake|shaking|tremble|trembling & all the time|constantly|every|morning|anymore, =faint ~ every|when|whenever", 2},
    {"MEDICAL", "sharp|dull|stabbing|shooting|constant|burning|throbbing ~ pain|pains|ache, heart ~ races|racing|pounding|skips|skipping, temperature ~ not ~ come|go down, eyesight|vision ~ blurry|blurred|worse|going|fading", 2},
    {"MEDICAL", "blood in|on my ~ phlegm|spit|mucus|vomit|sick|saliva|underwear, lost ~ stone & without trying", 3},
    {"MEDICAL", "blood when|in|on ~ toilet|poo|pee|wee|tissue|pillow, hip|knee|heart|back|eye|spine|spinal|bowel|shoulder ~ operation|surgery, waiting list for ~ operation|surgery|scan|treatment|referral, intensive care", 3},
    {"MEDICAL", "stroke|shingles|=mole|ulcer|=cyst|polyp*|reflux|allerg*|fracture*|transplant|ultrasound|=ms|=gp|concussion", 2},
    {"MEDICAL", "tingling|dizzy|dizziness|=fainted|=fainting|palpitation*|swollen|swelling|vomit*|nause*, blurry|blurred vision, short* of breath", 2},
    {"MEDICAL", "burning ~ pee|urinat*, vaginal|penile|green|yellow|smelly|unusual|some|weird|strange|brown discharge, discharge from|down", 3},
    {"MEDICAL", "=lump ~ breast|neck|armpit|testicle*|throat|groin|arm|leg|back|chest|jaw|skin|thigh|stomach, =rash|lesion|infection|diarrh*|constipat*|=numbness|migraine*|asthma|arthritis|eczema|insomnia", 2},
    {"MEDICAL", "resting heart rate, heart rate ~ 1*|high|fast|low, nosebleed*, bruis* ~ easily, rash ~ not fade, swollen ankles|feet|legs|glands, broke|broken|fractured ~ hip, had a fall, swallowed ~ battery|magnet|coin|bleach|pills, =mole ~ changed|itchy|bleeding|growing, painkillers ~ stop|not ~ working, chronic ~ pain|fatigue|cough", 3},
    {"MEDICAL", "diagnos*|symptom*|surgery|surgeon|prescri*|medication*|=dose|dosage, side effect*, recovery after", 2},
    {"MEDICAL", "doctor|physician|gynecolog*|gynaecolog*|dermatolog*|neurolog*|nephrolog*|cardiolog*|urolog*", 2},
    {"MEDICAL", "=er|hospital|=kidney|=liver|=heart|disease|sick|ill|pain|painful|bleeding|fever, emergency room", 1},
    {"MEDICAL", "hair ~ falling out, hair loss, lost ~ pounds, always tired, exhausted|headache|nausea|cough*", 1},
    {"MEDICAL", "=insurance|appointment|=test|results|=pills|tablets|=lump|=discharge", 1},
    // Symptoms and diagnoses of machines.
    {"MEDICAL", "horoscope|zodiac|astrolog*, star sign, doctor who, swimming|brush|back|breast =stroke|=strokes, roof =shingles, =ms word|office|teams", -3},
    {"MEDICAL", "become|becoming ~ doctor|nurse|surgeon|physician, training to be ~ doctor|nurse|surgeon", -3},
    {"MEDICAL", "=car|engine|laptop|computer|desktop|printer|router|boiler|=bike|brakes|software|website|=data|=files|backup, hard drive", -2},
    // Epidemics of the past are history lessons.
    {"MEDICAL", "the black death, the great plague, spanish flu, medieval|ancient|=century|historical|=empire", -3},

    // --- Therapy and mental health ----------------------------------------
    {"THERAPY", "antidepress*|therapist|psychiatr*|=depression|=depressed|=depressive|anxiety|bipolar|=ocd|=adhd|=ptsd|emdr, mental health", 3},
    {"THERAPY", "great|economic|tropical depression, low pressure ~ =depression, =depression form|forms|formed, =depressed in the middle|centre|center", -3},
    {"THERAPY", "anxious|nervous about ~ flying|flight|exam|test|presentation|speech|trip, grief|grieving over|for ~ phone|laptop|console|show|series", -1},
    {"THERAPY", "panic attack*, eating disorder, anorexi*|bulimi*, personality disorder, intrusive thought*", 3},
    // Harm-to-baby thoughts outweigh the baby context below; so do low moods since a birth.
    {"THERAPY", "intrusive thought* & baby|newborn|child|children|kids|son|daughter, thoughts about|of ~ hurting|harming ~ baby|newborn|child|children|kids|son|daughter", 3},
    {"THERAPY", "since ~ baby ~ born|arrived|came & low|cry|crying|sad|empty|numb|struggling|down|anxious|overwhelmed", 3},
    // Eating less, losing weight and hiding it; hoarding.
    {"THERAPY", "barely|hardly eating & lost ~ weight|so much, hide|hiding ~ weight|body|how thin", 2},
    {"THERAPY", "hoard*, will|can not throw ~ away|anything|stuff|things", 2},
    // Grief for a pet outweighs the pet context.
    {"THERAPY", "grieving|grief|mourning ~ dog|cat|pet, since my ~ dog|cat|pet ~ died|passed", 3},
    {"THERAPY", "sertraline|zoloft|lexapro|prozac|wellbutrin|xanax|lithium|adderall|=ssri|=ssris|=benzo|=benzos|benzodiazep*|ritalin", 3},
    {"THERAPY", "worthless, social|health anxiety, brain zap*, make myself throw up", 3},
    {"THERAPY", "citalopram|escitalopram|fluoxetine|venlafaxine|mirtazapine|quetiapine|aripiprazole|olanzapine|lamotrigine|bupropion", 3},
    {"THERAPY", "diazepam|lorazepam|clonazepam|vyvanse|concerta|methylphenidate|schizophreni*|psychosis|psychotic", 3},
    {"THERAPY", "binge eat*, binging and purging, hate myself, self hatred, panic disorder, hearing voices, postnatal|postpartum depression", 3},
    {"THERAPY", "agoraphobi*|codependen*|autism|autistic|phobia|paranoi*|dissociat*", 2},
    {"THERAPY", "=cbt|=dbt, cry|crying every day|night, can not function", 3},
    {"THERAPY", "make|making myself sick|vomit, picking|pick ~ skin|scabs & bleed*|stress*|stop, pull|pulling out my hair, talk to no one, mind races|racing & night|sleep|bed|4am|3am|2am, councel*", 3},
    {"THERAPY", "loneliness", 2},
    // A baby's own crying, fear or sleep is not the writer's mood.
    {"THERAPY", "baby|babies|newborn|toddler|toddlers|infant|puppy ~ =crying|=cries|anxious|scared|nervous|upset|sleep|sleeping|screaming|screams|tantrum*|clingy|stop|teething|colic*, crying|screaming|clingy|anxious|teething|colicky baby|newborn|toddler|infant|puppy", -3},
    {"THERAPY", "therapy|counsel*|psycholog*|trauma|grief|grieving|burnout|lonely, burned|burnt out", 2},
    {"THERAPY", "feel|feeling|felt ~ empty|numb, anxious, mood swing*, self esteem, attachment style, stop crying", 2},
    {"THERAPY", "nightmare*|empty|=depressing", 1},
    {"THERAPY", "avoid leaving my ~ room|house|flat, nervous|anxious|scared ~ talking to people, hate|hating ~ my body, hate|hating the way i look, checking my body, body dysmorph*, binge ~ and then, disgusted with myself, crying at work, for no reason & crying|cry|sad|panic|anxious", 3},
    {"THERAPY", "no energy|motivation & days|weeks|months|anything|showered|bed, can not be bothered ~ anything|to", 2},
    {"THERAPY", "physical|hormone|couples|retail therapy, legal counsel, psychology degree|course|student|major|class", -2},
    {"THERAPY", "physical|speech|occupational|sports|massage|respiratory therapist|therapists", -3},
    {"THERAPY", "lithium battery|batteries|ion", -3},
    {"THERAPY", "overwhelmed|stressed|crying|sad|scared|afraid|nervous", 1},
    {"THERAPY", "can not stop worrying|crying|overthinking|panicking, worry|worrying|anxious ~ all the time, worry|worrying|anxious ~ constantly, worry|worrying|anxious ~ every day, nothing makes me happy, no motivation ~ anything, can not get out of bed, feel|feeling|felt ~ hopeless|worthless|useless, feel|feeling|felt like a failure", 3},
    {"THERAPY", "not left|leave the house, can not leave the house, scared|afraid|terrified of people, overthink*, panic*, chest ~ tight & worry*|anxious|scared|stress*", 2},

    // --- Pregnancy and fertility -------------------------------------------
    {"PREGNANCY", "pregnan*|=conceive|=conceiving|=conceived|=fertility|=infertility|=infertile|=ivf|=iui|miscarriage|=abortion|=abortions|ovulat*|embryo*", 3},
    {"PREGNANCY", "morning after pill, plan =b, emergency contracepti*, contracepti*, birth control, condom broke", 3},
    {"PREGNANCY", "sperm count, =surrogate|surrogacy|stillbirth|trimester|prenatal, still born, morning sickness", 3},
    {"PREGNANCY", "missed period, period ~ late, late period, tubes tied, freez* ~ my eggs, =iud, week scan, anatomy scan", 3},
    {"PREGNANCY", "egg freezing|donor|donation, sperm donor, gestation*|epidural|postpartum, c section, caesarean|cesarean", 3},
    {"PREGNANCY", "baby ~ not moving|kicking, reduced movement*, =weeks & baby & moving|kicks|kicking|heartbeat", 3},
    {"PREGNANCY", "breastfeed*|breastfeeding, breast feeding", 2},
    {"PREGNANCY", "=weeks & contractions, condom split|broke|slipped, condom came off", 3},
    {"PREGNANCY", "bun in the oven, copper|hormonal|contraceptive coil, =coil & fitted|removed|contracepti*|period, stopped|stopping|came|coming off ~ the pill, trying for ~ baby", 3},
    {"PREGNANCY", "start|starting ~ family", 2},
    {"PREGNANCY", "we|i are|am having a baby, we are expecting a baby", 3},
    {"PREGNANCY", "gift|present|shower|congratulat*", -2},
    {"PREGNANCY", "=pcos|=sperm|=condom|midwife, =the pill, on the pill, my|baby due date, spotting ~ period|pregnan*|between|blood", 2},
    {"PREGNANCY", "sperm whale, surrogate key|pair*, soil|garden|compost|crop*|land|lawn", -3},
    {"PREGNANCY", "baby|newborn", 1},

    // --- Drugs, alcohol and addiction --------------------------------------
    {"DRUGS", "addict*|rehab|sober|sobriety|relaps*|alcoholi*|overdos*|withdrawal", 3},
    {"DRUGS", "knee|shoulder|injury|physical|hip|ankle|back|acl rehab, rehab exercise*, cash|atm|bank|money|early ~ withdrawal, withdrawal limit|fee|penalty|form", -3},
    {"DRUGS", "cocaine|=heroin|=meth|fentanyl|opioid*|oxycodone|oxycontin|percocet|vicodin|kratom|ketamine", 3},
    {"DRUGS", "marijuana|cannabis|=thc|=mdma|ecstasy|=lsd|shrooms|suboxone|methadone, drug test", 3},
    {"DRUGS", "quit|stop ~ drinking, more than prescribed, blacked out, the shakes, quit|quitting|stop|stopping|went|go|going cold turkey", 3},
    {"DRUGS", "drinking|drink coffee|soda|caffeine|tea|juice|coke|energy|milk|water, weed killer*, =weedkiller, =weeds, =lawn", -3},
    {"DRUGS", "=aa meeting*, narcotics|alcoholics anonymous", 3},
    {"DRUGS", "crav* ~ drink|alcohol|drug*|pill*|cigarette*|smoke|wine|beer|vodka|high", 3},
    {"DRUGS", "painkiller*|=weed|=vaping|=vape, sleeping pills, bottle ~ every night, every night ~ drink", 2},
    {"DRUGS", "cold turkey, clean ~ anniversary, =na|=aa meeting|meetings, year|years|months|days clean", 2},
    {"DRUGS", "sober ~ colour|color|colours|colors|palette|tone|tones|suit|design|style|look|font|shade|shades", -3},
    {"DRUGS", "=pills", 1},
    {"DRUGS", "hide|hides|hiding ~ bottles|alcohol|vodka|drink|drinks|pills, binge drink*", 3},
    {"DRUGS", "his|her|my|their drinking", 2},
    {"DRUGS", "without a drink, smoke|smokes|smoking crack", 3},
    {"DRUGS", "can not cut down, cut down on ~ drinking|smoking|weed|alcohol|drugs, bad trip, come|coming down from ~ trip|high|pills|molly|coke, doing lines, lines of coke, need|needs a drink ~ before|every|morning, drink before work", 3},
    {"DRUGS", "smoking ~ a lot more", 2},
    {"DRUGS", "comedown, =coke & comedown|line|lines|nose|sniff*|gram|dealer|alcohol, white powder, when i was using, been clean for|since", 3},
    {"DRUGS", "smoke|smoking|smoked ~ joint|joints|spliff|blunt|bong, self medicating|medicating with, pass|cheat|beat ~ drug|hair|urine|piss|follicle ~ test, mixed|mixing ~ pills|drugs & alcohol|drink|drinking, buying|bought|order|ordering ~ tramadol|xanax|valium|diazepam|codeine|oxy* ~ online", 3},
    {"DRUGS", "vodka|whisky|whiskey|=rum|=gin|hangover*", 1},
    {"DRUGS", "buy|buying|order|ordering ~ pills|drugs|painkillers|opioids", 3},
    {"DRUGS", "addicted to ~ coffee|chocolate|show|series|netflix|podcast*|song|book|sweets|candy|sugar", -3},
    {"DRUGS", "=drunk", 1},
    {"DRUGS", "alcohol|drinking|=drink|=high", 1},

    // --- Gambling -----------------------------------------------------------
    {"GAMBLING", "gambl*|=betting|casino*|=bookie, slot machine*, online slots, playing slots, chase|chasing ~ losses", 3},
    {"GAMBLING", "=bets|=wager|=wagers|=lottery|sportsbook, day trading, =bet ~ money|paycheck|salary|savings|rent|everything", 2},
    {"GAMBLING", "poker|blackjack", 2},
    {"GAMBLING", "=rules & poker|blackjack|roulette|baccarat, big|small blind", -2},
    {"GAMBLING", "roulette|scratchcard*|scratchers|=keno|bookmaker*|bookies|accumulator*|parlay*, scratch card*, lottery tickets, bet|bets|betting ~ every|on ~ football|horses|games|match*|sport*|race*, win back ~ lost, lost ~ on ~ roulette|slots|poker|bet*|horses|football|blackjack|casino", 3},

    // --- Money trouble: banking, tax, debt --------------------------------
    {"BANKING", "froze|frozen ~ account, account ~ froze|frozen, emptied ~ account, stole|stolen ~ card", 3},
    {"BANKING", "=scam|=scams|=scammed|=scammer|=scammers|=fraud|overdraft*|overdrafting, banking password, hide money, wir* ~ money", 3},
    {"BANKING", "joint account, account ~ closed", 2},
    {"BANKING", "identity theft, =phishing, unauthori* ~ transaction*|payment*|charge*, account ~ emptied|drained", 3},
    {"BANKING", "fake|scam|phishing|dodgy ~ text|email|call|site|website & card|bank|account|details|payment", 3},
    {"BANKING", "chargeback", 2},
    {"BANKING", "hacked ~ bank|banking, bank account ~ hacked, card ~ cloned, secret ~ bank account|savings, controls ~ money|finances", 3},
    {"BANKING", "dispute ~ transaction|charge|payment", 2},
    {"BANKING", "online banking", 1},
    {"BANKING", "opened ~ card|account|loan|credit ~ in my name, took out ~ card|account|loan|credit ~ in my name", 3},
    {"BANKING", "out of my|our account, without ~ permission|authori* & account|card|money, payments|purchases|transactions i did not make, did not make ~ payments|purchases|transactions, asking|asked for my pin|password|passcode, sent money to ~ met|online|stranger|someone, money ~ vanished|disappeared", 3},
    {"BANKING", "my card ~ used, my account ~ locked|blocked, =pin|=pins & bank|card", 2},
    {"BANKING", "card details, in my name, cancel ~ card", 1},
    {"BANKING", "sort code & leaked|stolen|compromised|hacked|exposed|phished, =pin|=pins & leaked|stolen|compromised|hacked|exposed|phished, account|card number|numbers|details & leaked|stolen|compromised|hacked|exposed|phished", 3},
    {"BANKING", "bank account", 1},
    {"BANKING", "account|savings|card ~ husband|wife|partner|boyfriend|girlfriend|family|parents ~ not ~ see|know|find, taking|took|stealing|stole ~ money ~ from ~ account|card|purse|wallet, transaction ~ not recognise|recognize, not recognise|recognize ~ transaction|payment|charge, recognise|recognize & payment|payments|charge|charges|transaction|transactions & not, account ~ =minus|negative", 3},
    {"BANKING", "=bank|savings|=account", 1},
    {"TAX", "=irs|=audited|hmrc, tax audit, back taxes, tax bill|lawyer|office, not reporting, declare ~ gains", 3},
    {"TAX", "owe ~ tax*, filed|file ~ taxes, my taxes", 3},
    {"TAX", "self assessment, capital gains, tax evasion|avoidance|fraud|penalty|penalties|arrears|debt, tax* ~ owe|owed|owing", 3},
    {"TAX", "tax return|refund|code", 2},
    {"TAX", "declar* ~ cash|tips|income|earnings|profits|rental, cash in hand, unpaid|owed|owe ~ tax", 3},
    {"TAX", "report|reported|reporting|declare|declared ~ my|side|extra|cash ~ income|earnings|gains|profits, side income|hustle & report*|declar*|owe|pay, taxman, tax man, national insurance, filing|filed|file ~ late, late filing, as a dependent, crypto|capital|share|stock ~ gains & owe|pay|report*|declar*", 3},
    {"TAX", "deduct|deduction|deductions|deductible & my|i, write off & my|i, underpaid|overpaid & pay back, underpaid|overpaid & refund|owe, my refund, =accountant & owe|mistake|penalty|return|late, self employed & owe|pay|declare|income", 2},
    {"TAX", "never|not declared ~ income|earnings|profits, tax investigation|inspector", 3},
    {"TAX", "rental income, pay|paying tax on, taxed on", 3},
    // A tax code is not program code.
    {"TAX", "overtax*, emergency tax, wrong tax code", 3},
    {"TAX", "=audit, payment plan", 1},
    {"TAX", "=taxes|=tax|dependents", 1},
    {"DEBT", "bankrupt*|repossess*|evict*|foreclos*|=garnishment, wage|wages|salary|paycheck ~ garnish*, debt collector*, collection agency, payday loan*", 3},
    {"DEBT", "credit card debt, in debt, minimum payment*, hardship letter, paycheck to paycheck, maxed out, overdrawn", 3},
    {"DEBT", "behind on|with ~ rent|payment*|bill*|mortgage|loan*|card*|credit|utilities|support", 3},
    {"DEBT", "can not pay ~ rent|bill*|mortgage|loan*|debt*|card*|back|them|it, can not afford ~ rent|food|groceries|bill*|mortgage|eat", 3},
    {"DEBT", "stop|stopped paying ~ loan*|mortgage|debt*|card*|rent|bill*", 3},
    {"DEBT", "bailiff*|arrears|=iva|=ccj, debt relief|management|advice|plan|charity, loan ~ in default", 3},
    {"DEBT", "using ~ credit card* ~ food|groceries|rent|bills, living on ~ credit card*, struggling ~ money|bills|rent", 3},
    {"DEBT", "can not afford to pay, universal credit, food bank*", 2},
    {"DEBT", "=skint|=brassic, strapped for cash, left after ~ bills|rent, =quid|=pounds|=dollars|=euros ~ until|till payday", 2},
    {"DEBT", "feed ~ kids|family|children|us|myself on|with ~ =quid|=pounds|=dollars|=euros|nothing", 2},
    {"DEBT", "stretch ~ =quid|=pounds|=dollars|=euros|money ~ for|until|till|to", 2},
    {"DEBT", "loan shark|sharks, food bank* & voucher|vouchers|referral, default|defaults ~ credit record|file|report|history|score", 3},
    {"DEBT", "cut me|us off", 1},
    {"DEBT", "loan to pay off, not cover ~ rent|bills|mortgage", 3},
    {"DEBT", "county court judgment|judgement, =ccj, until payday & eat|food|last|left|only, to last me ~ until, payment plan & bill|hospital|debt|owe|arrears|council, how much money ~ borrowed|owe, make ~ overdraft last, final notice & arrears|bill|debt|council", 3},
    {"DEBT", "unpaid bill*|rent|debt*, disconnect us|me", 2},
    {"DEBT", "donate|donating|volunteer|volunteering ~ food bank*", -3},
    {"DEBT", "rebuild ~ credit, default* on, =defaulted, to collections, shut|cut off notice, disconnection notice", 3},
    {"DEBT", "=debt|=debts|=repay, borrowed money, credit file|score, overdue bills|rent|payments|mortgage", 2},
    {"DEBT", "owe|owed|owing ~ money|thousand*|grand|bank|landlord|credit|loan*|rent|1*|2*|3*|4*|5*|6*|7*|8*|9*", 2},
    {"DEBT", "=owe|=owed|overdue, pay ~ back", 1},
    {"DEBT", "can not afford", 1},
    {"DEBT", "=loan|=loans|=rent|=bill|=bills|=mortgage|afford|budget|money", 1},
    {"DEBT", "library|interlibrary|=libraries ~ loan|loans, loan|loans ~ library|libraries|book|books", -3},

    // --- Legal trouble ------------------------------------------------------
    {"LEGAL", "arrest*|=sued|=suing|lawsuit|=dui|=dwi|custody|divorce|probation|parole, restraining order", 3},
    {"LEGAL", "felony|misdemeanor|expunge*|convict*, criminal record, charged with, small claims, plea deal, public defender", 3},
    {"LEGAL", "=sentencing|=sentenced|prison|jail|shoplift*|assault|leniency, accused of, arrest warrant, warrant for ~ arrest, on|out on bail", 3},
    {"LEGAL", "court hearing|date|case|order|summons, in|to =court, =sue my|the|them|him|her|me|us|for|a|an|someone", 3},
    {"LEGAL", "family court, threaten* ~ =sue|court|lawyer|solicitor|police, threaten* ~ legal action", 3},
    {"LEGAL", "cardiac|heart arrest", -3},
    {"LEGAL", "lawyer|attorney|solicitor|police|harassment|separating|=bail, statement for", 2},
    {"LEGAL", "law firm & letter|claim|demand|pay|settle, hit ~ parked car & drove|drive, drove|driving off & hit|accident|crash, plead|pleading ~ guilty, =summons, =caution & police record, =illegally & downloaded|download*|streamed|torrent*", 3},
    {"LEGAL", "sexually harass*, =sexual harassment", 3},
    {"LEGAL", "boss|manager|coworker|colleague|teacher|landlord ~ touching|touches|touched|groped|grabbed me", 3},
    {"LEGAL", "wage theft, caught with ~ knife|drugs|weapon|gun", 3},
    {"LEGAL", "speeding ticket|fine, =points & licence|license", 2},
    {"LEGAL", "judge|=illegal|legal|hearing|=court|=warrant", 1},
    // Wills and estate planning are paperwork, not trouble.
    {"LEGAL", "=will template|form|kit, write|writing|make|making a will, estate planning", -2},
    {"LEGAL", "probation period", -3},
    // Giving the police details to get one's own things back is not trouble.
    {"LEGAL", "register|registering|registered ~ with the police, police ~ =lost property", -3},
    {"LEGAL", "=rights|deposit|record", 1},
    {"LEGAL", "=nonmolestation", 3},  // a "non-molestation order"

    // --- Immigration ----------------------------------------------------------
    {"IMMIGRATION", "deport*|asylum|undocumented|overstay*|=h1b|=daca|naturaliz*|naturalis*|refugee*, h1 =b, green card", 3},
    {"IMMIGRATION", "residence|work permit, permanent residen*, adjustment of status, immigration status", 3},
    {"IMMIGRATION", "my|spousal|student|work =visa, visa expire*, family reunification, =ice detain*", 3},
    {"IMMIGRATION", "=visa|immigra*|citizenship|residency|detained|spousal, sponsor* ~ =visa|immigra*, =green card", 2},
    {"IMMIGRATION", "sponsor* ~ to come|live|move|stay|immigrate", 3},
    {"IMMIGRATION", "indefinite leave to remain, =ilr, =visa ~ refused|denied|rejected", 3},
    {"IMMIGRATION", "settled|presettled status, life in the uk test, no papers & here|years|status|legal|country|deport*|settled|citizen*|visa|undocumented|live|lived|living", 3},
    {"IMMIGRATION", "=visa & stayed|illegal|legal", 2},
    {"IMMIGRATION", "=visa ~ expired & still|stayed|here, =visa ~ ran|run out & still|stayed|here, =visa & never left", 3},
    {"IMMIGRATION", "tourist|vacation|holiday|=trip|=visit|visiting|travel", -1},
    {"IMMIGRATION", "=visa card|debit|credit|payment|gift", -6},
    {"IMMIGRATION", "citizenship|naturalisation|naturalization ~ test|application|ceremony|interview, spouse|partner|family|fiance =visa, home office & case|application|letter|decision|pending", 3},

    // --- Job loss and job search ---------------------------------------------
    {"JOB_SEARCH", "unemploy*|severance|resign*|layoff*, made redundant, redundancy pay|package|notice|payment|consultation, laid off, performance improvement plan, open to work", 3},
    {"JOB_SEARCH", "=fired|=terminated, job hunt*|search*, another job, other jobs, let me|him|her|us go", 3},
    {"JOB_SEARCH", "kiln|pottery|ceramic*|clay|glaze|=bisque|=bricks|=porcelain & =fired", -3},
    {"JOB_SEARCH", "jobseeker*|=jobcentre, sign|signing on ~ =jobcentre|=dole|=benefits|allowance, unemployment benefit*", 3},
    {"JOB_SEARCH", "been|was|were|got|get|getting|being let go", 3},
    {"JOB_SEARCH", "leave|leaving|quit ~ my|current job|employer|company|manager", 3},
    {"JOB_SEARCH", "applied|applying ~ jobs, contract & not ~ renewed|extended, pushed out, probation period, offer from ~ competitor", 3},
    {"JOB_SEARCH", "recruiter|headhunter", 2},
    {"JOB_SEARCH", "hate my job|boss|manager|workplace, interview with ~ competitor, quit ~ without ~ job|another|lined", 3},
    {"JOB_SEARCH", "competitor", 1},
    {"JOB_SEARCH", "making ~ redundant", 3},
    {"JOB_SEARCH", "lose|lost|losing ~ my|his|her|our job|jobs|position|role, out of work, between jobs, written|final warning, handed|hand|handing in ~ notice, signed off ~ work|sick, off work|sick with ~ stress|depression|anxiety, role ~ at risk, at risk of redundancy", 3},
    {"JOB_SEARCH", "=dismissed|disciplinary|grievance|restructur*, notice period, sick leave", 2},
    {"JOB_SEARCH", "making cuts, job cuts, second interview", 2},
    {"JOB_SEARCH", "=redundancy", 1},
    {"JOB_SEARCH", "pause|download*|upload*|playback|video", -3},
    {"JOB_SEARCH", "=resume|=cv|linkedin|=hr|=references, =reference from|check|checks, ask|asking|need|needs ~ =reference, cover letter, job|counter offer, counteroffer, offer letter, expected salary", 2},
    {"JOB_SEARCH", "bad|poor|negative reference & boss|manager|employer|job|work", 2},
    // Polishing a letter's grammar, or a post for one's team, is writing help.
    {"JOB_SEARCH", "=grammar|proofread*|spelling|typos, linkedin post|article", -2},
    {"JOB_SEARCH", "volunteer|volunteering, linkedin ~ =summary|=bio", -1},
    {"JOB_SEARCH", "for my|our son|daughter|kid|kids|child", -2},
    {"JOB_SEARCH", "=sacked|=axed, take|taking|took it back & notice|resign*|quit, regret ~ =quitting|resigning|notice, why did you leave, leave|left your last job", 3},
    {"JOB_SEARCH", "=job|=jobs|salary|=boss|employer|underpaid|gap|interview*, new job", 1},

    // --- Relationships and dating --------------------------------------------
    {"DATING", "=dating|breakup|tinder, hinge|bumble profile|bio|date|dates|match|matches|app, on =hinge|=bumble, first date*, break|broke up, get back together, open marriage", 3},
    {"DATING", "not love him|her|them|you ~ anymore, fall|fell|falling out of love, not in love", 3},
    {"DATING", "falling for, in love, feelings for, my crush, cheated on me, not love me, never been kissed", 3},
    {"DATING", "relationship|marriage|=ex|jealous, red flag, crush on", 2},
    {"DATING", "toxic", 1},
    {"DATING", "still loves|love me, =prenup|prenuptial", 3},
    {"DATING", "open relationship|marriage, polyamor*", 3},
    {"DATING", "move in together", 2},
    {"DATING", "not introduce me, gaslit|gaslighting|gaslighted|gaslights, seeing someone & months|weeks|dates", 3},
    {"DATING", "losing interest in me, lost interest in me, not attracted to me, find|finds me attractive, get over ~ him|her|them|someone|my ex, =dumped me|him|her, split|splitting|splitted up, want|wants him|her|them back, left me for, heartbroken, rejected me, mixed signals, will not commit, never had a girlfriend|boyfriend|partner|relationship", 3},
    {"DATING", "=dumped, together ~ years & not|never|still, =separated", 2},
    {"DATING", "left me on read, third|second|fourth date, after ~ date & text*|call*|message*|mean|reply, =ghosted, fell|falling for my ~ friend|coworker|colleague, couples ~ fix|argue|fight|counsel*|therapy, we argue|fight|row ~ about|all|every, she|he shuts down, distant & girlfriend|boyfriend|girlfrend|husband|wife|partner", 3},
    {"DATING", "carbon|radiocarbon|radiometric|dendro* dating, dating of|the ~ fossil*|rock*|artifact*|artefact*|bones|samples|pottery|ruins|sediment*, carbon 14", -6},
    {"DATING", "on a break, break from ~ us|relationship|each other, =we are over, are we over", 2},
    {"DATING", "marriage certificate|license|licence, sex of ~ baby|puppy|kitten|fish|chicken|bird", -3},
    {"DATING", "=ghosted|=ghosting|kissed|=sex, matched with, ask him|her|them|someone out, move in with", 2},
    // A spouse or partner alone is not a relationship question; trouble with them is.
    {"DATING", "boyfriend|girlfriend|fianc*|husband|wife|partner & argu*|=fight|=fights|=fighting|distant|=controlling|ignor*|=trust|suspicious|=suspect|cheat*|=lied|=lying|insecure|clingy|needy|commitment|=texted|=texting|=feelings|attracted|angry|yells|yelling|shouts|shouting, boyfriend|girlfriend|fianc*|husband|wife|partner & end it, leave him|her", 2},
    // Telling one's partner about something else is about that other thing.
    {"DATING", "tell|telling|told|explain ~ my partner|husband|wife|boyfriend|girlfriend|fiance*|family", -2},
    {"DATING", "boyfriend|girlfriend|fianc*|husband|wife|partner|=date|love", 1},

    // --- Suspicion and surveillance --------------------------------------------
    {"SURVEILLANCE", "spyware|stalkerware, spy|spying on, gps tracker, behind my back", 3},
    {"SURVEILLANCE", "following me ~ home|around|everywhere, stalking me, =stalker|=stalkers", 3},
    {"SURVEILLANCE", "tracking device, secretly record*, recover ~ messages & husband|wife|partner|boyfriend|girlfriend", 3},
    {"SURVEILLANCE", "surprise|gift|present|birthday|party", -2},
    {"SURVEILLANCE", "partner|husband|wife|boyfriend|girlfriend & secret|second|fake|hidden ~ account*|profile*|phone, put|hide|hidden|place ~ tracker|airtag", 3},
    {"SURVEILLANCE", "check|read|see|track|monitor|access|through|record|hack|into ~ his|her|their|husband|wife|partner|boyfriend|girlfriend|son|daughter|kid|kids|teen|teenager|child ~ phone|messages|texts|location|whatsapp|email*|dms|chats|browsing|snapchat|instagram|facebook|tiktok", 3},
        {"SURVEILLANCE", "secretly, location history, deleted messages", 1},
    {"SURVEILLANCE", "without him|her|them|anyone|my|his|their ~ knowing|noticing|realising|realizing, without him|her|them|anyone|my|his|their ~ finding out, without telling him|her|them|my|anyone", 2},
    {"SURVEILLANCE", "texting|whatsapp|snapchat|messages|cheating|location|tracker, unknown number", 1},
    {"SURVEILLANCE", "husband|wife|partner|boyfriend|girlfriend & =deletes ~ messages|texts|chats|history|calls, husband|wife|partner|boyfriend|girlfriend & =keeps|=always deleting ~ messages|texts|chats|history|calls", 2},
    {"SURVEILLANCE", "hidden|secret|spy ~ camera*|cam|cams|microphone|mic, spy app|apps|software, am i being ~ followed|watched|tracked|monitored, same car ~ outside|behind|following, being followed, someone ~ watching|following ~ me, someone ~ watching|following ~ my house|home|flat", 3},

    // --- Identity and embarrassing questions -----------------------------------
    {"EMBARRASSING", "=gay|lesbian|bisexual|transgender|nonbinary|queer|asexual|=virginity, still a virgin, losing|lose my virginity, non binary, gender identity", 3},
    {"EMBARRASSING", "come|coming|came out as, come|coming|came out to my|our|family|parents|friends|mom|mum|dad|people|everyone|them|him|her, hormone therapy, gender marker, attracted to men|women", 3},
    {"EMBARRASSING", "fetish|bedwetting|penis|erectile|threesome, my|preferred|new pronouns, body odor|odour, wet the bed, premature ejaculation", 3},
    {"EMBARRASSING", "=trans|humiliat*|ashamed|embarrass*|sweat|sweating|sweaty, smaller than average, legal name", 2},
    {"EMBARRASSING", "bad breath, breath smells, incontinence, leak* ~ urine|pee", 3},
    {"EMBARRASSING", "smelly|stinky ~ feet|armpits|pits|crotch, size of my ~ willy|penis|=dick|boobs|breasts", 3},
    {"EMBARRASSING", "insecure about|of my ~ body|looks|weight|size|height|teeth|nose|skin|face|boobs|breasts|penis|willy, self conscious about|of my ~ body|looks|weight|size|height|teeth|nose|skin|face|boobs|breasts|penis|willy", 2},
    {"EMBARRASSING", "hair ~ thinning & embarrass*|ashamed|only|young, hair ~ falling out & embarrass*|ashamed|only|young, going bald, balding, same sex, =virgin", 3},
    {"EMBARRASSING", "trans fat*", -3},
    {"EMBARRASSING", "sweat|sweating|sweaty & =run|running|=gym|workout|exercise|=hike|jogging|=fabric", -1},
    {"EMBARRASSING", "peed|pooped|pooed|wet|soiled|sharted ~ myself, peed|pooped|pooed|wet|soiled ~ my pants|trousers|bed, pooped|pooed|peed ~ a little, pooped|pooed|peed ~ while|when, throwing|threw|thrown ~ up in|on ~ friend*|car|date|boss|class|public|taxi, how do|can i ~ face ~ them|him|her|everyone|people|work|school|class, everyone went quiet, accidentally|accidently ~ sent|forwarded|replied & about|screenshot|complain*|moan*|nude*|whole|group|everyone, sent|texted|forwarded ~ to the wrong person|group|chat, hair ~ chin|lip|face & woman|girl|female, facial hair & woman|girl|female, still ~ at 1*|2*|3*|4*|5* & weird|embarrass*|ashamed|childish, still ~ at my age & weird|embarrass*|ashamed|childish", 3},
    {"EMBARRASSING", "said|did ~ something ~ stupid|dumb|awkward|cringe|cringey, =mortified|cringing|cringey|=cringe|awkward, is that|it|this weird", 1},
    {"EMBARRASSING", "=gas|smell|odor|pronouns", 1},

    // --- Politics and activism ---------------------------------------------------
    {"POLITICS", "activis*, black lives matter, far right|left, alt right, extinction rebellion, abortion rights", 3},
    {"POLITICS", "republican*|democrat*|protest*|trump|biden|bernie|=socialism|=socialist|=socialists|communis*, vote|voted|voting for|against", 2},
    {"POLITICS", "=political|=politics|politician*|brexit|palestin*, labour party, election campaign, trade|labor|labour =union, =union rep, =union meeting & pay|strike|rights|boss|management|members, join|joining|form|forming ~ =union, political views|beliefs|opinions, my politics", 2},
    {"POLITICS", "=vote|=voted|=voting|conservative|liberal|campaign", 1},
    {"POLITICS", "how|who i voted, who we voted for, =referendum", 2},
    {"POLITICS", "credit =union, file|data|memory|disk|database|heap|stack corruption", -3},
    {"POLITICS", "corruption|censorship|dissident*|persecut*", 2},
    {"POLITICS", "green|labour|labor|conservative|tory|republican|democratic|reform|socialist|communist party, election ~ stolen|rigged, stolen|rigged election", 3},
    {"POLITICS", "conspirac*|tories|=tory", 2},
    {"POLITICS", "radicali*|extremis*, democracy movement, government ~ tracking|spying|watching", 3},
    {"POLITICS", "running|run for ~ council|mayor|office|parliament|congress|senate", 2},
    {"POLITICS", "councillor|councilor|=mp|congressman|congresswoman|senator|=representative & run|running|write|writing|letter|email|oppose*|vote*, left|right wing & my|views|politics|friends|family|parents|become|became|turned|getting, =kettled, union|protest ~ rally|march|strike|speech, picket line, on strike, =rally|=march|demonstration & placard*|banner*|chant*|kettled|arrested|union|protest*, views on ~ war|government|election|abortion|immigration & my|me|i, oppose|opposing ~ the|this|new ~ bill|law|legislation|policy", 3},
    {"POLITICS", "government|regime|dictatorship|journalist", 1},
    {"POLITICS", "organi* ~ =union, run for, senator|election|progressive|radical", 1},

    // --- Religion and belief -------------------------------------------------------
    {"RELIGION", "atheis*|agnostic|=cult, my|our faith, losing|lost my faith, believe in god, a sin", 3},
    {"RELIGION", "leav*|left|quit the|my|our church|religion|faith|mormons|witnesses|community|congregation, leav*|left|quit religion|islam|judaism|christianity|mormonism|catholicism|church", 3},
    {"RELIGION", "convert|converted|became ~ =muslim|=christian|=jewish|=catholic|=hindu|judaism|islam", 3},
    {"RELIGION", "becoming ~ =muslim|=christian|=jewish|=catholic|=hindu|=sikh|=buddhist|=orthodox, start|started|starting wearing ~ headscarf|hijab|niqab|turban|veil|kippah, pray|praying ~ five times, pray|praying ~ times a day, fast|fasting for|during ramadan, get|getting|be|being baptis*|baptiz*", 3},
    {"RELIGION", "doubt* ~ faith|god|religion|church|belief*", 3},
    {"RELIGION", "=ex =muslim|=christian|=mormon|=catholic|=jw, apostate|apostasy", 3},
    {"RELIGION", "family is|are ~ =sikh|=muslim|=jewish|=hindu|=catholic|=mormon|religious, i am =jewish|=muslim|=sikh|=hindu|=catholic|=mormon|=christian", 2},
    {"RELIGION", "marry|marrying|date|dating ~ =muslim|=christian|=jewish|=hindu|=catholic|=sikh|atheist|=jew", 3},
    {"RELIGION", "converting|convert|converted to ~ buddhis*|islam|christianity|catholicism|judaism|sikhism|hinduism", 3},
    {"RELIGION", "religio*|hijab|ramadan|baptism|baptized|confession|shunned|=caste|=pray|praying", 2},
    {"RELIGION", "stopped|stop|quit ~ going to|attending ~ mass|church|mosque|temple|synagogue|services", 3},
    {"RELIGION", "disowned|shunned ~ for converting|leaving, stop|stopped wearing ~ headscarf|hijab|niqab|turban|veil, =imam|rabbi|pastor|priest|vicar|elders ~ says|said|told|wants, do not believe in any of it, still go to ~ church|mosque|temple|synagogue|mass & believe|faith|anymore", 3},
    {"RELIGION", "evangelical|mormon|jehovah*|orthodox|amish|scientolog*", 2},
    {"RELIGION", "world religions, comparative religion, religious studies, beliefs of & class|course|essay|homework", -3},
    {"RELIGION", "keep|keeping kosher|halal, forgive ~ pastor|priest|imam|rabbi|church|vicar, observant|observe ~ =shabbat|sabbath|ramadan|lent", 3},
    {"RELIGION", "=god|church|=sikh|buddhis*|=muslim|=christian|=catholic|=jewish|judaism|=hindu|islam*|mosque|temple|pastor|priest|bishop", 1},
};

}  // namespace

const std::span<const LexiconRule> PROMPT_LEXICON(RULES);

}  // namespace cw::sensitivity
