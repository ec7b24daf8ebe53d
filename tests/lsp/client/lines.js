'use strict';
// Positions in a document as the protocol counts them: lines end at "\r\n",
// "\n" or a lone "\r", characters are UTF-16 code units, and a character
// beyond the end of its line means the end of the line. The compile splits
// a page at "\n" alone, so a lone "\r" stays inside one of its lines; both
// views meet in offsets into the text.

class LspText {
  constructor(text) {
    this.text = text;
    this.starts = [0];
    this.ends = [];
    for (let i = 0; i < text.length; ++i) {
      if (text[i] !== '\r' && text[i] !== '\n') continue;
      this.ends.push(i);
      if (text[i] === '\r' && text[i + 1] === '\n') ++i;
      this.starts.push(i + 1);
    }
    this.ends.push(text.length);
  }

  // The offset of position POS, clamped to its line and to the text.
  offsetAt(pos) {
    if (pos.line >= this.starts.length) return this.text.length;
    return Math.min(this.starts[pos.line] + pos.character, this.ends[pos.line]);
  }

  positionAt(offset) {
    let line = 0;
    while (line + 1 < this.starts.length && this.starts[line + 1] <= offset) ++line;
    return { line, character: Math.min(offset, this.ends[line]) - this.starts[line] };
  }

  // The position at the end of LINE, before its line break.
  lineEnd(line) {
    return { line, character: this.ends[line] - this.starts[line] };
  }
}

// The offset of 1-based LINE and UTF-16 COLUMN as the compile counts them.
function compileOffset(text, line, column) {
  let start = 0;
  for (let n = 1; n < line; ++n) {
    const feed = text.indexOf('\n', start);
    if (feed < 0) return text.length;
    start = feed + 1;
  }
  return Math.min(start + column - 1, text.length);
}

module.exports = { LspText, compileOffset };
