'use strict';
// `initdat lsp` driven byte by byte, for frames that no protocol library
// would send: the replies are still read as proper frames, and every wait
// is bounded.

const { spawn } = require('node:child_process');
const { withTimeout } = require('./lib');

const KEEP_STDERR = 64 * 1024;

function frame(body) {
  const bytes = Buffer.isBuffer(body) ? body : Buffer.from(body, 'utf8');
  return Buffer.concat([Buffer.from(`Content-Length: ${bytes.length}\r\n\r\n`, 'ascii'), bytes]);
}

class RawServer {
  constructor(initdat) {
    this.child = spawn(initdat, ['lsp'], { stdio: ['pipe', 'pipe', 'pipe'] });
    this.stderrText = '';
    this.pending = Buffer.alloc(0);
    this.messages = [];
    this.badFrames = [];
    this.waiters = new Set();
    this.nextId = 1000;
    this.child.stdin.on('error', () => {});
    this.child.stderr.on('data', (chunk) => {
      this.stderrText = (this.stderrText + chunk.toString()).slice(-KEEP_STDERR);
    });
    this.child.stdout.on('data', (chunk) => this.receive(chunk));
    this.exited = new Promise((resolve) => {
      this.child.on('exit', (code, signal) => {
        resolve({ code, signal });
        this.wake();
      });
    });
  }

  stderr() {
    return this.stderrText;
  }

  alive() {
    return this.child.exitCode === null && this.child.signalCode === null;
  }

  receive(chunk) {
    this.pending = Buffer.concat([this.pending, chunk]);
    for (;;) {
      const end = this.pending.indexOf('\r\n\r\n');
      if (end < 0) return;
      const header = this.pending.subarray(0, end).toString('ascii');
      const m = /^content-length:\s*(\d+)\s*$/im.exec(header);
      if (!m) {
        this.badFrames.push(`reply without Content-Length: ${JSON.stringify(header)}`);
        this.pending = this.pending.subarray(end + 4);
        continue;
      }
      const length = Number(m[1]);
      if (this.pending.length < end + 4 + length) return;
      const body = this.pending.subarray(end + 4, end + 4 + length).toString('utf8');
      this.pending = this.pending.subarray(end + 4 + length);
      try {
        this.messages.push(JSON.parse(body));
      } catch {
        this.badFrames.push(`reply that is not JSON: ${JSON.stringify(body.slice(0, 200))}`);
      }
      this.wake();
    }
  }

  wake() {
    for (const waiter of this.waiters) waiter();
  }

  write(bytes) {
    if (this.alive()) this.child.stdin.write(bytes);
  }

  send(message) {
    this.write(frame(JSON.stringify(message)));
  }

  request(method, params, id = ++this.nextId) {
    this.send({ jsonrpc: '2.0', id, method, params });
    return id;
  }

  notify(method, params) {
    this.send({ jsonrpc: '2.0', method, params });
  }

  // The first message (from index FROM on) that PREDICATE accepts; rejects
  // after MS or when the server exits without sending one.
  waitFor(predicate, ms, what, from = 0) {
    const found = () => this.messages.slice(from).find(predicate);
    return withTimeout(
      new Promise((resolve, reject) => {
        const waiter = () => {
          const message = found();
          if (message) {
            this.waiters.delete(waiter);
            resolve(message);
          } else if (!this.alive()) {
            this.waiters.delete(waiter);
            reject(new Error(`server exited (${this.child.exitCode ?? this.child.signalCode}) before ${what}`));
          }
        };
        this.waiters.add(waiter);
        waiter();
      }),
      ms,
      what,
    );
  }

  reply(id, ms = 5000) {
    return this.waitFor((m) => m.id === id && !m.method, ms, `the reply to request ${id}`);
  }

  async initialize(initializationOptions) {
    const id = this.request('initialize', { processId: null, rootUri: null, capabilities: {}, initializationOptions });
    const reply = await this.reply(id);
    this.notify('initialized', {});
    return reply;
  }

  kill() {
    if (this.alive()) this.child.kill('SIGKILL');
  }
}

module.exports = { RawServer, frame };
