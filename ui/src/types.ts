// Records exchanged with the back end, field names exactly as its JSON writes
// them. Times are whole Unix seconds (null when unknown); count lists are
// arrays of [label, count] pairs.

/** Unix time in whole seconds, or null when the store did not know it. */
export type UnixSeconds = number | null;

/** A [label, count] pair as the back end writes count lists. */
export type CountPair = [string, number];

// ---- Scan progress events ("scan-progress") ----

export type StageKey = 'browsers' | 'url_classify' | 'ai_history' | 'ai_prompts' | 'score';
export type ScanStatus = 'started' | 'active' | 'done';

/** Running counters of a progress event; only the counters present are sent. */
export interface Counts {
  urls?: number;
  files?: number;
  cookies?: number;
  passwords?: number;
  ai_prompts?: number;
  trackers?: number;
  privacy_score?: number;
}

/** Payload of one "scan-progress" event. Absent members are left out. */
export interface ScanProgress {
  stage: string;
  status?: ScanStatus | string;
  label?: string;
  path?: string;
  counts?: Counts;
}

// ---- Browser inventory (scan_browsers, privacy_score) ----

// `site` is the registrable domain of the host (of the address's host for a
// visit), as the back end works it out; the page groups by it.

/**
 * `sensitive`: the back end's sensitivity catalog places the record's text (a
 * host, a search term, a visit's address and title) in one of its categories;
 * the page keeps such texts hidden until the user reveals them.
 */

export interface TopSite {
  host: string;
  visit_count: number;
  site: string;
  sensitive?: boolean;
}

export interface TopTracker {
  host: string;
  cookie_count: number;
  site: string;
}

export interface RecentVisit {
  url: string;
  title: string;
  last_visit_unix: UnixSeconds;
  site: string;
  sensitive?: boolean;
}

export interface RecentSearch {
  query: string;
  last_used_unix: UnixSeconds;
  sensitive?: boolean;
}

/** One sample of a store kept after clearing history: a title, typed text or file name, and its address. */
export interface TraceSample {
  text: string;
  url: string;
  unix_time: UnixSeconds;
}

/** A store of one profile that keeps what outlives "clear history". */
export interface KeptTrace {
  /** "Address-bar shortcuts", "Open and closed tabs", "Site icons", "Most-visited tiles", "Downloads", "Typed address-bar text". */
  store: string;
  profile: string;
  file: string;
  entries: number;
  newest_unix: UnixSeconds;
  /** At most 5. */
  samples: TraceSample[];
}

export interface BrowserScan {
  browser: string;
  installed: boolean;
  profile_path: string | null;
  history_total: number;
  history_oldest_unix: UnixSeconds;
  history_newest_unix: UnixSeconds;
  history_years_span: number | null;
  top_sites: TopSite[];
  recent_visits: RecentVisit[];
  recent_searches: RecentSearch[];
  cookies_total: number;
  cookies_unique_domains: number;
  cookies_third_party_estimate: number;
  top_trackers: TopTracker[];
  passwords_count: number;
  autofill_entries: number;
  warnings: string[];
  /** The profiles read, in reading order, by their folder names. */
  profiles: string[];
  /** Absent in records of older versions. */
  traces?: KeptTrace[];
}

/** The whole browser inventory; goes back unchanged as privacy_score's "scan". */
export interface MultiScan {
  /** One per catalog browser: Chrome, Chromium, Microsoft Edge, Brave, Opera, Vivaldi, Safari, Firefox. */
  browsers: BrowserScan[];
  total_history: number;
  total_cookies: number;
  total_third_party: number;
  total_passwords: number;
  total_autofill: number;
  installed_count: number;
}

// ---- Sensitive-history classification (classify_history) ----

export interface Flagged {
  url: string;
  title: string;
  host: string;
  last_visit_unix: UnixSeconds;
  browser: string;
  category: string;
  emoji: string;
  score: number;
  reason: string;
}

export interface ClassificationResult {
  flagged: Flagged[];
  total_urls_scanned: number;
  category_counts: CountPair[];
  used_foundation_models: boolean;
  /** History stores that exist but failed to open or read as damaged. */
  warnings: string[];
}

// ---- AI tool inventory and caches (scan_ai_history, clear_ai_caches) ----

export type AiToolKey =
  | 'claude_code'
  | 'claude_desktop'
  | 'chatgpt'
  | 'cursor'
  | 'vscode_copilot'
  | 'browser_ai_cache';

export interface AiTool {
  key: AiToolKey | string;
  label: string;
  icon: string;
  installed: boolean;
  data_path: string | null;
  disk_bytes: number;
  conversation_count: number;
  last_active_unix: UnixSeconds;
  notes: string[];
  /** Where the conversations live, as the tool's catalog row says; absent from older answers. */
  keeps?: string;
  /** The service's own page for managing or deleting them. */
  cloud?: { host: string; url: string } | null;
}

export interface AiHistoryScan {
  /** One row per catalog tool, in the catalog's order (the six original rows first). */
  tools: AiTool[];
  total_disk_bytes: number;
  total_conversations: number;
  installed_count: number;
  /** The back end's active layout ("macos", "linux"); absent from older answers. */
  layout?: string;
  /** The kinds of cache folder a clear empties on that layout. */
  cache_kinds?: string[];
  /** Each folder a clear empties on that layout, in clearing order. */
  cache_folders?: AiCacheFolder[];
}

/** One folder the AI cache clear empties. */
export interface AiCacheFolder {
  /** One of the layout's cache_kinds. */
  kind: string;
  /** Why emptying it loses nothing: what rebuilds it. */
  reason: string;
  path: string;
}

export interface ClearAiCachesResult {
  bytes_freed: number;
  files_deleted: number;
  dirs_cleared: number;
  paths_cleared: string[];
  /** Cache roots left alone because they are symbolic links, not real folders. */
  paths_skipped?: string[];
}

// ---- AI prompt scan (classify_ai_prompts) ----

export interface AiPrompt {
  source: string;
  source_label: string;
  source_emoji: string;
  project: string | null;
  session_id: string | null;
  prompt: string;
  timestamp_unix: UnixSeconds;
  category: string;
  category_emoji: string;
  score: number;
  reason: string;
  /**
   * Which judge placed the entry: "sensitivity catalog", "rule-based" or
   * "on-device model"; null for the encrypted-cache summary. Not every back
   * end reports it.
   */
  judge?: string | null;
  /**
   * What the text is: "typed prompt", "draft", "conversation title",
   * "address-bar text" or "cache summary". Not every back end reports it.
   */
  kind?: string;
  /** The file (or app folder) the text was read from. */
  path?: string | null;
  /** The other stores that hold the same text. */
  also_found_in?: FoundIn[];
}

export interface FoundIn {
  source: string;
  source_label: string;
  path: string | null;
}

export interface AiPromptScan {
  flagged: AiPrompt[];
  total_prompts_scanned: number;
  total_files_scanned: number;
  category_counts: CountPair[];
  source_counts: CountPair[];
  /**
   * Whether the on-device model re-judged any prompt in this run. Not every
   * back end reports it; when absent, the interface claims no model use.
   */
  used_foundation_models?: boolean;
  /**
   * False when the time budget, the candidate cap or a limit left something
   * unread; `warnings` then says what. Absent from older back ends.
   */
  complete?: boolean;
  /**
   * Browser history stores that exist but failed to open or read as damaged,
   * and what the budget, cap or limits left unread.
   */
  warnings: string[];
}

// ---- Keys and passwords in plain text (scan_secrets) ----

/** One key or password found in an AI tool's transcript, settings or a shell history. */
export interface SecretFinding {
  kind: string;
  kind_label: string;
  /** What to do at the issuer ("revoke it in GitHub's developer settings"). */
  advice: string;
  tool: string;
  source: string;
  source_label: string;
  source_emoji: string;
  file: string;
  /** The history line or transcript entry; null for a whole settings file. */
  line: number | null;
  session_id: string | null;
  project: string | null;
  timestamp_unix: UnixSeconds | null;
  /** At most four characters of the value and its length: "ghp_…(40)". Never the value. */
  masked: string;
  occurrences: number;
}

export interface SecretScan {
  findings: SecretFinding[];
  kind_counts: CountPair[];
  texts_scanned: number;
  files_scanned: number;
  complete: boolean;
  warnings: string[];
}

// ---- On-device classifier status (fm_classifier_status) ----

export interface FmClassifierStatus {
  sidecar_present: boolean;
  model_available: boolean;
  error: string | null;
}

// ---- Erasing browser data (erase_browser_data) ----

/** The kinds of browser data an erase can take; the field names of a selection and of an erase's counts. */
export type EraseCategoryKey =
  | 'history'
  | 'cookies_third_party'
  | 'cookies_first_party'
  | 'search_history'
  | 'autofill'
  | 'saved_logins';

/** What the erase dialog hands on when confirmed: a switch per category, and the sites to stay signed in to. */
export type EraseSelection = Record<EraseCategoryKey, boolean> & {
  /** Sites whose first-party cookies stay, in the order they were added. */
  keep_signed_in_hosts: string[];
};

/** One profile's part of an erase: what went (or would go) per category. */
export interface EraseProfileResult {
  browser: string;
  profile: string;
  outcome: 'erased' | 'would_erase' | 'refused' | 'failed';
  deleted: Partial<Record<EraseCategoryKey, number>>;
  message: string;
  /** Chosen stores left alone because they could only be written through a link. */
  skipped_stores?: string[];
  /** The stores whose changes were committed, by file name, in the order they were erased. */
  changed_stores?: string[];
}

/** The answer of `erase_browser_data`. */
export interface EraseResult {
  dry_run: boolean;
  profiles: EraseProfileResult[];
  skipped: { browser: string; profile: string; reason: string }[];
  /** The kept hosts and whether a cookie was kept for each. */
  kept?: { host: string; matched: boolean }[];
  backup: string | null;
}

/** One backup of `list_erase_backups`. */
export interface EraseBackup {
  name: string;
  path: string;
  created_unix: number;
  size_bytes: number;
  /** The erase stopped partway: some stores may be erased and others not. */
  unfinished: boolean;
  browsers: string[];
}

/** The answer of `restore_erase_backup`. */
export interface EraseRestoreResult {
  backup: string;
  profiles: { browser: string; profile: string; restored: boolean; message: string }[];
}

/** Arguments of each command the interface calls, keyed by command name. */
export interface CommandArgs {
  scan_browsers: Record<string, never>;
  privacy_score: { scan: MultiScan };
  classify_history: { topN?: number | null };
  scan_ai_history: Record<string, never>;
  classify_ai_prompts: { topN?: number | null; useFm?: boolean | null };
  scan_secrets: Record<string, never>;
  estimate_ai_cache_size: Record<string, never>;
  clear_ai_caches: Record<string, never>;
  fm_classifier_status: Record<string, never>;
  is_running_from_dmg: Record<string, never>;
  install_to_applications: Record<string, never>;
  start_window_drag: Record<string, never>;
  tray_hide_window: Record<string, never>;
  erase_browser_data: {
    selection: EraseSelection;
    dryRun?: boolean;
  };
  list_erase_backups: Record<string, never>;
  restore_erase_backup: { name: string };
  delete_erase_backup: { name: string };
}

/** Result of each command, keyed by command name. */
export interface CommandResults {
  scan_browsers: MultiScan;
  privacy_score: number;
  classify_history: ClassificationResult;
  scan_ai_history: AiHistoryScan;
  classify_ai_prompts: AiPromptScan;
  scan_secrets: SecretScan;
  estimate_ai_cache_size: number;
  clear_ai_caches: ClearAiCachesResult;
  fm_classifier_status: FmClassifierStatus;
  is_running_from_dmg: boolean;
  install_to_applications: null;
  start_window_drag: null;
  tray_hide_window: null;
  erase_browser_data: EraseResult;
  list_erase_backups: EraseBackup[];
  restore_erase_backup: EraseRestoreResult;
  delete_erase_backup: null;
}

export type CommandName = keyof CommandResults;
