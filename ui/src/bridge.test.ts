// Both transports of the bridge against fakes of the back end's side.

import { afterEach, describe, expect, it, vi } from 'vitest';
import { createHttpBridge, createNativeBridge, isUnreachable, setBridge, windowFrame, type HttpEnv } from './bridge';

describe('native bridge', () => {
  function setup() {
    const sent: Array<{ id: number; cmd: string; args: unknown }> = [];
    const bridge = createNativeBridge({ postMessage: (text) => sent.push(JSON.parse(text)) });
    return { bridge, sent, last: () => sent[sent.length - 1] };
  }

  it('posts {id, cmd, args} and resolves or rejects by id', async () => {
    const { bridge, sent } = setup();
    const a = bridge.call('scan_browsers');
    const b = bridge.call('classify_history', { topN: 8 });
    expect(sent).toEqual([
      { id: 1, cmd: 'scan_browsers', args: {} },
      { id: 2, cmd: 'classify_history', args: { topN: 8 } },
    ]);
    bridge.receiver.resolve(2, false, JSON.stringify('classify_history task failed: x'));
    bridge.receiver.resolve(1, true, '{"installed_count":2}');
    await expect(a).resolves.toEqual({ installed_count: 2 });
    await expect(b).rejects.toBe('classify_history task failed: x');
    // A stray or repeated answer is ignored.
    expect(() => bridge.receiver.resolve(1, true, 'null')).not.toThrow();
  });

  it('subscribes once per event name, delivers parsed payloads, and unsubscribes after the last handler', async () => {
    const { bridge, sent, last } = setup();
    const got: unknown[] = [];
    const first = bridge.listen('scan-progress', (p) => got.push(['a', p]));
    expect(last()).toMatchObject({ cmd: 'plugin:event|listen', args: { event: 'scan-progress' } });
    bridge.receiver.resolve(last().id, true, 'null');
    const stopA = await first;
    const stopB = await bridge.listen('scan-progress', (p) => got.push(['b', p]));
    expect(sent.filter((m) => m.cmd === 'plugin:event|listen')).toHaveLength(1);

    bridge.receiver.event('scan-progress', '{"stage":"browsers","status":"started"}');
    expect(got).toEqual([
      ['a', { stage: 'browsers', status: 'started' }],
      ['b', { stage: 'browsers', status: 'started' }],
    ]);
    stopA();
    stopA();
    expect(sent.some((m) => m.cmd === 'plugin:event|unlisten')).toBe(false);
    bridge.receiver.event('scan-progress', '{"stage":"score"}');
    expect(got).toHaveLength(3);
    stopB();
    expect(last()).toMatchObject({ cmd: 'plugin:event|unlisten', args: { event: 'scan-progress' } });
    bridge.receiver.event('scan-progress', '{"stage":"score"}');
    expect(got).toHaveLength(3);
  });

  it('rejects the subscription when the back end refuses it', async () => {
    const { bridge, last } = setup();
    const sub = bridge.listen('scan-progress', () => {});
    bridge.receiver.resolve(last().id, false, '"no such event"');
    await expect(sub).rejects.toBe('no such event');
  });

  it('opens addresses through the opener command', async () => {
    const { bridge, last } = setup();
    const opened = bridge.openUrl('https://example.org/delete');
    expect(last()).toMatchObject({ cmd: 'plugin:opener|open_url', args: { url: 'https://example.org/delete' } });
    bridge.receiver.resolve(last().id, true, 'null');
    await expect(opened).resolves.toBeUndefined();
  });
});

describe('HTTP bridge', () => {
  class FakeEventSource {
    static last: FakeEventSource | null = null;
    onopen: ((ev: unknown) => void) | null = null;
    onerror: ((ev: unknown) => void) | null = null;
    readyState = 0;
    closed = false;
    listeners = new Map<string, Array<(ev: { data: string }) => void>>();
    constructor(readonly url: string) {
      FakeEventSource.last = this;
    }
    addEventListener(type: string, fn: (ev: { data: string }) => void) {
      this.listeners.set(type, [...(this.listeners.get(type) ?? []), fn]);
    }
    close() {
      this.closed = true;
    }
    send(type: string, data: string) {
      for (const fn of this.listeners.get(type) ?? []) fn({ data });
    }
  }

  function setup(respond: (url: string, body: string) => { status?: number; body: string } | Error) {
    const requests: Array<{ url: string; body: string }> = [];
    const env: HttpEnv = {
      origin: 'http://127.0.0.1:4242',
      token: 'T0k',
      fetch: async (url, init) => {
        requests.push({ url, body: init.body });
        const r = respond(url, init.body);
        if (r instanceof Error) throw r;
        const status = r.status ?? 200;
        return { ok: status >= 200 && status < 300, status, text: async () => r.body };
      },
      eventSource: (url) => new FakeEventSource(url),
      openTimeoutMs: 1000,
    };
    return { bridge: createHttpBridge(env), requests };
  }

  afterEach(() => vi.useRealTimers());

  it('posts the arguments with the token and unwraps {ok, value} / {ok, error}', async () => {
    const { bridge, requests } = setup((url) =>
      url.includes('privacy_score') ? { body: '{"ok":true,"value":62}' } : { body: '{"ok":false,"error":"unknown command nope"}' },
    );
    await expect(bridge.call('privacy_score', { scan: { browsers: [] } })).resolves.toBe(62);
    expect(requests[0]).toEqual({ url: 'http://127.0.0.1:4242/api/call/privacy_score?token=T0k', body: '{"scan":{"browsers":[]}}' });
    await expect(bridge.call('nope')).rejects.toBe('unknown command nope');
  });

  it.each([
    ['a refused request', { status: 403, body: 'forbidden' }, 'HTTP 403: forbidden'],
    ['an unreadable answer', { body: '<html>' }, 'unreadable answer to scan_browsers'],
    ['no server', new Error('connection refused'), 'cannot reach Clearwarden: connection refused'],
  ] as const)('rejects with a text on %s', async (name, answer, expected) => {
    const { bridge } = setup(() => answer as { status?: number; body: string } | Error);
    const error = await bridge.call('scan_browsers').catch((e: unknown) => e);
    expect(error).toBe(expected);
    // Only a server that cannot be reached counts as gone; its refusals are answers.
    expect(isUnreachable(error)).toBe(name === 'no server');
  });

  it('has no window to hide or drag, unlike the app window', () => {
    const { bridge } = setup(() => ({ body: '{"ok":true,"value":null}' }));
    expect(bridge.hasWindow).toBe(false);
    expect(createNativeBridge({ postMessage: () => {} }).hasWindow).toBe(true);
  });

  it('resolves a subscription only once the event stream is open, then delivers its events', async () => {
    const { bridge } = setup(() => ({ body: '{"ok":true,"value":null}' }));
    const got: unknown[] = [];
    let subscribed = false;
    const sub = bridge.listen('scan-progress', (p) => got.push(p)).then((stop) => {
      subscribed = true;
      return stop;
    });
    const es = FakeEventSource.last!;
    expect(es.url).toBe('http://127.0.0.1:4242/api/events?token=T0k');
    await Promise.resolve();
    expect(subscribed).toBe(false);
    es.onopen!({});
    const stop = await sub;
    es.send('scan-progress', '{"stage":"browsers","status":"active","counts":{"urls":3}}');
    expect(got).toEqual([{ stage: 'browsers', status: 'active', counts: { urls: 3 } }]);
    stop();
    expect(es.closed).toBe(true);
    es.send('scan-progress', '{"stage":"score"}');
    expect(got).toHaveLength(1);
  });

  it('fails the subscription when the stream errors or never opens', async () => {
    vi.useFakeTimers();
    const { bridge } = setup(() => ({ body: '{}' }));
    const failing = bridge.listen('scan-progress', () => {});
    FakeEventSource.last!.onerror!({});
    await expect(failing).rejects.toBe('event stream failed');

    const hanging = bridge.listen('scan-progress', () => {}).catch((e: unknown) => e);
    const es = FakeEventSource.last!;
    await vi.advanceTimersByTimeAsync(1000);
    expect(await hanging).toBe('event stream did not open');
    expect(es.closed).toBe(true);
  });

  it('opens addresses through the server\'s opener command', async () => {
    const { bridge, requests } = setup(() => ({ body: '{"ok":true,"value":null}' }));
    await bridge.openUrl('https://chatgpt.com/#settings/DataControls');
    expect(requests[0]).toEqual({
      url: `http://127.0.0.1:4242/api/call/${encodeURIComponent('plugin:opener|open_url')}?token=T0k`,
      body: '{"url":"https://chatgpt.com/#settings/DataControls"}',
    });
  });
});

describe('windowFrame', () => {
  afterEach(() => {
    setBridge(null);
    delete (globalThis as { __cwShell?: unknown }).__cwShell;
  });

  it('is native only in the app window whose desktop draws the title bar', () => {
    const cases: Array<{ window: boolean; shell: unknown; frame: 'native' | 'page' }> = [
      { window: true, shell: { frame: 'native' }, frame: 'native' },
      { window: true, shell: undefined, frame: 'page' },
      { window: true, shell: { frame: 'other' }, frame: 'page' },
      { window: false, shell: { frame: 'native' }, frame: 'page' },
    ];
    for (const c of cases) {
      const native = createNativeBridge({ postMessage: () => {} });
      setBridge(c.window ? native : { ...native, hasWindow: false });
      (globalThis as { __cwShell?: unknown }).__cwShell = c.shell;
      expect(windowFrame(), JSON.stringify(c)).toBe(c.frame);
    }
  });
});
