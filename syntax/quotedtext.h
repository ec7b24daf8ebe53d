// The scan that finds quoted text in one line of page text. Shared by the
// comment search and the token split so that both agree on what is quoted.
#pragma once

#include <QString>

// A quoted text opens at " or ' and closes at the next quote of the same kind
// that is not escaped, that is not preceded by an odd run of $. An opening
// quote with no such closing quote later on the line is an ordinary
// character, and so is every later quote of its kind, since all of those are
// escaped.
//
// Walks the line once from left to right and calls, in line order,
// `onQuoted(first, last)` for every quoted text (both quotes included) and
// `onPlain(i)` for every character outside quoted text. Either callback may
// return false to stop the walk early.
//
// Linear in the length of the line: the search for a closing quote moves the
// walk past it, and a search that finds none retires that kind of quote for
// the rest of the line, so it happens at most once per kind.
//
// `scanQuotedTextFor` is the same walk for a caller that wants `onPlain` only
// for some characters: `wanted(c)` must be true for both quotes and for every
// character `onPlain` acts on; the others are passed over with that one test.
template <typename Wanted, typename OnQuoted, typename OnPlain>
void scanQuotedTextFor(const QChar *s, int n, Wanted wanted, OnQuoted onQuoted, OnPlain onPlain)
{
    bool doubleLive = true;
    bool singleLive = true;
    for (int i = 0; i < n; ++i) {
        const ushort c = s[i].unicode();
        if (!wanted(c))
            continue;
        const bool isLiveQuote = (c == '"' && doubleLive) || (c == '\'' && singleLive);
        if (isLiveQuote) {
            int close = -1;
            int dollars = 0;
            for (int j = i + 1; j < n; ++j) {
                const ushort d = s[j].unicode();
                if (d == c && dollars % 2 == 0) {
                    close = j;
                    break;
                }
                dollars = d == '$' ? dollars + 1 : 0;
            }
            if (close >= 0) {
                if (!onQuoted(i, close))
                    return;
                i = close;
                continue;
            }
            if (c == '"')
                doubleLive = false;
            else
                singleLive = false;
        }
        if (!onPlain(i))
            return;
    }
}

template <typename OnQuoted, typename OnPlain>
void scanQuotedText(const QChar *s, int n, OnQuoted onQuoted, OnPlain onPlain)
{
    scanQuotedTextFor(
        s, n, [](ushort) { return true; }, onQuoted, onPlain);
}
