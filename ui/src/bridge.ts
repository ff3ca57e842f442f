// The one way the interface talks to the back end: commands by name, events by
// name, and opening web addresses. Inside the desktop window this goes through
// the WebKit message handler "cw"; in a browser (`clearwarden serve`) through
// the loopback HTTP API and its server-sent event stream. Nothing outside this
// file knows which of the two is in use.

import type { CommandArgs, CommandName, CommandResults } from './types';

export type EventHandler = (payload: unknown) => void;
export type Unlisten = () => void;

export interface Bridge {
  /** True in the app window; false in a browser, where there is no window to hide or drag. */
  readonly hasWindow: boolean;
  call(name: string, args?: object): Promise<unknown>;
  listen(name: string, handler: EventHandler): Promise<Unlisten>;
  openUrl(address: string): Promise<void>;
}

/** How long a browser waits for the event stream to open before giving up. */
export const EVENT_STREAM_OPEN_TIMEOUT_MS = 4000;

/** Start of the error text of a call that never reached the back end. */
export const UNREACHABLE_PREFIX = 'cannot reach Clearwarden';

/** Whether a call failed because the back end could not be reached at all. */
export function isUnreachable(error: unknown): boolean {
  return typeof error === 'string' && error.startsWith(UNREACHABLE_PREFIX);
}

// ---------------------------------------------------------------------------
// Native transport (the app window)

interface MessageHandler {
  postMessage(text: string): void;
}

/** What the back end calls on the page: answers to calls and events. */
export interface NativeReceiver {
  resolve(id: number, ok: boolean, payloadText: string): void;
  event(name: string, payloadText: string): void;
}

function parseJsonText(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

function errorText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (value instanceof Error) return value.message;
  try {
    return JSON.stringify(value);
  } catch {
    return String(value);
  }
}

/**
 * Event listeners per event name; tells the back end to deliver an event while
 * at least one handler wants it.
 */
class EventTable {
  private handlers = new Map<string, Set<EventHandler>>();

  add(name: string, handler: EventHandler): boolean {
    let set = this.handlers.get(name);
    const first = !set || set.size === 0;
    if (!set) {
      set = new Set();
      this.handlers.set(name, set);
    }
    set.add(handler);
    return first;
  }

  /** Removes the handler; true when nobody listens to the event any more. */
  remove(name: string, handler: EventHandler): boolean {
    const set = this.handlers.get(name);
    if (!set || !set.delete(handler)) return false;
    return set.size === 0;
  }

  has(name: string): boolean {
    return (this.handlers.get(name)?.size ?? 0) > 0;
  }

  get size(): number {
    let n = 0;
    for (const set of this.handlers.values()) n += set.size;
    return n;
  }

  dispatch(name: string, payload: unknown): void {
    const set = this.handlers.get(name);
    if (!set) return;
    for (const handler of [...set]) {
      try {
        handler(payload);
      } catch (err) {
        console.error(`handler of ${name} failed:`, err);
      }
    }
  }
}

export function createNativeBridge(handler: MessageHandler): Bridge & { receiver: NativeReceiver } {
  let nextId = 1;
  const pending = new Map<number, { resolve: (v: unknown) => void; reject: (e: string) => void }>();
  const events = new EventTable();

  const receiver: NativeReceiver = {
    resolve(id, ok, payloadText) {
      const waiting = pending.get(id);
      if (!waiting) return;
      pending.delete(id);
      const value = parseJsonText(payloadText);
      if (ok) waiting.resolve(value);
      else waiting.reject(errorText(value));
    },
    event(name, payloadText) {
      events.dispatch(name, parseJsonText(payloadText));
    },
  };

  function call(cmd: string, args: object = {}): Promise<unknown> {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      try {
        handler.postMessage(JSON.stringify({ id, cmd, args }));
      } catch (err) {
        pending.delete(id);
        reject(errorText(err));
      }
    });
  }

  async function listen(name: string, handle: EventHandler): Promise<Unlisten> {
    const first = events.add(name, handle);
    if (first) {
      try {
        await call('plugin:event|listen', { event: name });
      } catch (err) {
        events.remove(name, handle);
        throw err;
      }
    }
    let done = false;
    return () => {
      if (done) return;
      done = true;
      if (events.remove(name, handle)) {
        call('plugin:event|unlisten', { event: name }).catch(() => {});
      }
    };
  }

  async function openUrl(address: string): Promise<void> {
    await call('plugin:opener|open_url', { url: address });
  }

  return { hasWindow: true, call, listen, openUrl, receiver };
}

// ---------------------------------------------------------------------------
// HTTP transport (a browser talking to `clearwarden serve`)

interface EventSourceLike {
  onopen: ((ev: unknown) => void) | null;
  onerror: ((ev: unknown) => void) | null;
  readyState: number;
  addEventListener(type: string, listener: (ev: { data: string }) => void): void;
  close(): void;
}

export interface HttpEnv {
  /** Base of the server, e.g. "http://127.0.0.1:5123". */
  origin: string;
  token: string;
  fetch: (url: string, init: { method: string; headers: Record<string, string>; body: string }) => Promise<{
    ok: boolean;
    status: number;
    text(): Promise<string>;
  }>;
  eventSource: (url: string) => EventSourceLike;
  openTimeoutMs?: number;
}

export function createHttpBridge(env: HttpEnv): Bridge {
  const events = new EventTable();
  const tokenQuery = `token=${encodeURIComponent(env.token)}`;
  let source: EventSourceLike | null = null;
  let opening: Promise<void> | null = null;
  const subscribed = new Set<string>();

  async function call(cmd: string, args: object = {}): Promise<unknown> {
    let response;
    try {
      response = await env.fetch(`${env.origin}/api/call/${encodeURIComponent(cmd)}?${tokenQuery}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(args),
      });
    } catch (err) {
      throw `${UNREACHABLE_PREFIX}: ${errorText(err)}`;
    }
    let text: string;
    try {
      text = await response.text();
    } catch (err) {
      throw `${UNREACHABLE_PREFIX}: ${errorText(err)}`;
    }
    if (!response.ok) throw `HTTP ${response.status}${text ? `: ${text.trim()}` : ''}`;
    let answer: { ok?: unknown; value?: unknown; error?: unknown };
    try {
      answer = JSON.parse(text);
    } catch {
      throw `unreadable answer to ${cmd}`;
    }
    if (answer && answer.ok === true) return answer.value ?? null;
    throw errorText(answer?.error ?? `${cmd} failed`);
  }

  function closeStream() {
    source?.close();
    source = null;
    opening = null;
    subscribed.clear();
  }

  /** Opens the event stream once; settles when it is open or has failed. */
  function openStream(): Promise<void> {
    if (opening) return opening;
    const es = env.eventSource(`${env.origin}/api/events?${tokenQuery}`);
    source = es;
    opening = new Promise<void>((resolve, reject) => {
      let settled = false;
      const timer = setTimeout(() => {
        if (settled) return;
        settled = true;
        closeStream();
        reject('event stream did not open');
      }, env.openTimeoutMs ?? EVENT_STREAM_OPEN_TIMEOUT_MS);
      es.onopen = () => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        resolve();
      };
      es.onerror = () => {
        if (settled) return; // after opening, the browser reconnects by itself
        settled = true;
        clearTimeout(timer);
        closeStream();
        reject('event stream failed');
      };
    });
    return opening;
  }

  async function listen(name: string, handle: EventHandler): Promise<Unlisten> {
    events.add(name, handle);
    try {
      await openStream();
    } catch (err) {
      events.remove(name, handle);
      throw err;
    }
    if (source && !subscribed.has(name)) {
      subscribed.add(name);
      source.addEventListener(name, (ev) => {
        if (events.has(name)) events.dispatch(name, parseJsonText(ev.data));
      });
    }
    let done = false;
    return () => {
      if (done) return;
      done = true;
      events.remove(name, handle);
      if (events.size === 0) closeStream();
    };
  }

  async function openUrl(address: string): Promise<void> {
    await call('plugin:opener|open_url', { url: address });
  }

  return { hasWindow: false, call, listen, openUrl };
}

// ---------------------------------------------------------------------------
// Choosing the transport

interface CwWindow {
  webkit?: { messageHandlers?: { cw?: MessageHandler } };
  __cw?: Partial<NativeReceiver>;
}

let current: Bridge | null = null;

/** The bridge for this page: native in the app window, HTTP in a browser. */
export function getBridge(): Bridge {
  if (current) return current;
  const w = window as unknown as CwWindow & Window;
  const native = w.webkit?.messageHandlers?.cw;
  if (native) {
    const bridge = createNativeBridge(native);
    w.__cw = Object.assign(w.__cw ?? {}, bridge.receiver);
    current = bridge;
  } else {
    const token = new URLSearchParams(w.location.search).get('token') ?? '';
    current = createHttpBridge({
      origin: w.location.origin,
      token,
      fetch: (url, init) => w.fetch(url, init),
      eventSource: (url) => new EventSource(url) as unknown as EventSourceLike,
    });
  }
  return current;
}

/** Whether the page lives in the app window (so there is a window to hide or drag). */
export function hasWindow(): boolean {
  return getBridge().hasWindow;
}

/**
 * Whether the desktop draws the window's title bar ('native': the Linux
 * window's header bar carries the title, the Hide control and the window
 * controls) or the page does ('page': the macOS window's overlay title bar,
 * and a browser tab).
 */
export function windowFrame(): 'native' | 'page' {
  const shell = (globalThis as { __cwShell?: { frame?: string } }).__cwShell;
  return hasWindow() && shell?.frame === 'native' ? 'native' : 'page';
}

/** Replaces the bridge (tests and previews). */
export function setBridge(bridge: Bridge | null): void {
  current = bridge;
}

/** Calls a back-end command; rejects with the command's error text. */
export function callCommand<K extends CommandName>(name: K, args?: CommandArgs[K]): Promise<CommandResults[K]> {
  return getBridge().call(name, args ?? {}) as Promise<CommandResults[K]>;
}

/** Subscribes to a back-end event; resolves with the unsubscribe operation. */
export function listenEvent<T = unknown>(name: string, handler: (payload: T) => void): Promise<Unlisten> {
  return getBridge().listen(name, handler as EventHandler);
}

/** Opens an http(s) address in the user's default browser. */
export function openUrl(address: string): Promise<void> {
  return getBridge().openUrl(address);
}
