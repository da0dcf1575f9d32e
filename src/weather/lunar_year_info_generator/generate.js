#!/usr/bin/env node
// Builds ../lunar_year_info.cpp: one 32-bit word per Gregorian year 1901-2099 describing the
// lunar year that begins in it (new-year day and month, the lengths of its months, the month
// a leap month follows), and checks the result.
//
//   npm ci && node generate.js            writes ../lunar_year_info.cpp
//   node generate.js --check              only checks (the file is left alone)
//
// Source of the words: lunar-javascript, whose new moons and solar terms are computed from
// ephemerides with the historical corrections of the published almanacs (Beijing local time
// before 1929, the almanacs' own rounding near midnight), so it reproduces the traditional
// tables where ICU's Chinese calendar does not.
//
// Checks, all of which must pass before anything is written:
//   1. the ten reference rows below, word for word;
//   2. every day of 1901-02-19 .. 2099-12-31 converted through the words (the same walk the
//      program does) equals the source's own lunar month and day;
//   3. the same days against a second, independent source: solarlunar, a hand-kept hexadecimal
//      table transcribed from the printed almanacs (no astronomy). Any disagreement is listed
//      and must be settled by a third source: ICU's Chinese calendar (Node's Intl, China time),
//      which has to agree with the table on every such day, or the run fails. ICU alone is no
//      reference (it departs from the almanacs on a few hundred days of the range: new moons
//      close to midnight, and the years before 1929), but where the two table sources part,
//      it is an independent third voice.
'use strict';
const fs = require('fs');
const path = require('path');
const { Solar } = require('lunar-javascript');
const solarlunarModule = require('solarlunar');
const solarlunar = solarlunarModule.default || solarlunarModule;

const FIRST_YEAR = 1901;
const LAST_YEAR = 2099;

const REFERENCE_ROWS = {
  1901: 0x04ae53, 1902: 0x0a5748, 2000: 0x0c9645, 2014: 0x955abf, 2015: 0x04ba53,
  2017: 0x652bbc, 2020: 0x474ab9, 2023: 0x24dab6, 2033: 0xb4aebf, 2099: 0x2d92b5,
};

function utcDay(y, m, d) { return Date.UTC(y, m - 1, d) / 86400000; }
function ymdOfUtcDay(n) {
  const t = new Date(n * 86400000);
  return [t.getUTCFullYear(), t.getUTCMonth() + 1, t.getUTCDate()];
}
// The source's lunar month (negative for a leap month) and day of a Gregorian date.
function sourceLunar(y, m, d) {
  const l = Solar.fromYmd(y, m, d).getLunar();
  return { month: l.getMonth(), day: l.getDay() };
}

// ICU's lunar month and day of a Gregorian date, read at noon China time.
const icuFormat = new Intl.DateTimeFormat('en-u-ca-chinese', {
  timeZone: 'Asia/Shanghai', month: 'numeric', day: 'numeric',
});
function icuLunar(y, m, d) {
  const noon = new Date(Date.UTC(y, m - 1, d, 4));
  const parts = Object.fromEntries(icuFormat.formatToParts(noon).map((p) => [p.type, p.value]));
  const leap = /bis$/.test(parts.month);
  return { month: parseInt(parts.month, 10), day: parseInt(parts.day, 10), leap };
}

// The word of the lunar year that begins in Gregorian year y.
function wordOfYear(y) {
  let start = null;
  for (let n = utcDay(y, 1, 1); n <= utcDay(y, 2, 28); n++) {
    const [yy, mm, dd] = ymdOfUtcDay(n);
    const l = sourceLunar(yy, mm, dd);
    if (l.month === 1 && l.day === 1) { start = [mm, dd, n]; break; }
  }
  if (!start) throw new Error(`no lunar new year in ${y}`);
  const [newYearMonth, newYearDay, startDay] = start;
  const lengths = [];
  let leap = 0;
  let n = startDay;
  for (;;) {
    const [yy, mm, dd] = ymdOfUtcDay(n);
    const first = sourceLunar(yy, mm, dd);
    if (lengths.length > 0 && first.month === 1 && first.day === 1) break;
    if (first.day !== 1) throw new Error(`month does not start on day 1 in ${y}`);
    if (first.month < 0) leap = -first.month;
    let len = 0;
    for (;;) {
      len++;
      const [y2, m2, d2] = ymdOfUtcDay(n + len);
      if (sourceLunar(y2, m2, d2).day === 1) break;
    }
    if (len !== 29 && len !== 30) throw new Error(`month of ${len} days in ${y}`);
    lengths.push(len);
    n += len;
  }
  if (lengths.length !== (leap ? 13 : 12)) throw new Error(`${lengths.length} months in ${y}`);
  let word = newYearDay | (newYearMonth << 5) | (leap << 20);
  lengths.forEach((len, i) => { if (len === 30) word |= 1 << (19 - i); });
  return word >>> 0;
}

// The program's conversion (the same walk), as { month, day }, or null outside the table.
function convert(words, Y, M, D) {
  const before = [0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334];
  const wordOf = (y) => (y >= FIRST_YEAR && y <= LAST_YEAR ? words[y - FIRST_YEAR] : null);
  let d = before[M - 1] + D - 1 + (Y % 4 === 0 && M >= 3 ? 1 : 0);
  let w = wordOf(Y);
  if (w === null) return null;
  const n = ((w >> 5) & 3) === 1 ? (w & 31) - 1 : (w & 31) + 30;
  const len = (w, bit) => ((w >> (19 - bit)) & 1 ? 30 : 29);
  if (d >= n) {
    const leapNo = (w >> 20) & 15;
    let k = d - n, month = 1, inLeap = false, bit = 0;
    while (k >= len(w, bit)) {
      k -= len(w, bit);
      bit++;
      if (month === leapNo) {
        if (!inLeap) inLeap = true; else { inLeap = false; month++; }
      } else month++;
    }
    return { month, day: k + 1, leap: inLeap };
  }
  w = wordOf(Y - 1);
  if (w === null) return null;
  const leapNo = (w >> 20) & 15;
  let k = n - d, month = 12, inLeap = false, bit = leapNo ? 12 : 11;
  while (k > len(w, bit)) {
    k -= len(w, bit);
    bit--;
    if (!inLeap) month--;
    if (month === leapNo) inLeap = !inLeap;
  }
  return { month, day: len(w, bit) - k + 1, leap: inLeap };
}

function main() {
  const checkOnly = process.argv.includes('--check');
  const words = [];
  for (let y = FIRST_YEAR; y <= LAST_YEAR; y++) words.push(wordOfYear(y));

  const failures = [];
  for (const [y, expected] of Object.entries(REFERENCE_ROWS)) {
    const got = words[y - FIRST_YEAR];
    if (got !== expected) failures.push(`row ${y}: ${got.toString(16)} != ${expected.toString(16)}`);
  }

  let days = 0;
  const disagreements = [];
  for (let n = utcDay(1901, 2, 19); n <= utcDay(2099, 12, 31); n++) {
    const [y, m, d] = ymdOfUtcDay(n);
    const ours = convert(words, y, m, d);
    const src = sourceLunar(y, m, d);
    days++;
    if (!ours || ours.month !== Math.abs(src.month) || ours.day !== src.day ||
        ours.leap !== (src.month < 0)) {
      failures.push(`${y}-${m}-${d}: table ${JSON.stringify(ours)} source ${JSON.stringify(src)}`);
    }
    const other = solarlunar.solar2lunar(y, m, d);
    if (ours && (other.lMonth !== ours.month || other.lDay !== ours.day ||
                 Boolean(other.isLeap) !== ours.leap)) {
      disagreements.push({
        y, m, d, ours,
        text: `${y}-${m}-${d}: table ${ours.leap ? 'leap ' : ''}${ours.month}/${ours.day}, ` +
              `second source ${other.isLeap ? 'leap ' : ''}${other.lMonth}/${other.lDay}`,
      });
    }
  }
  const settled = [];
  for (const { y, m, d, text, ours } of disagreements) {
    const third = icuLunar(y, m, d);
    if (third.month === ours.month && third.day === ours.day && third.leap === ours.leap) {
      settled.push(text);
    } else {
      failures.push(`second source: ${text}; ICU ${JSON.stringify(third)}`);
    }
  }

  if (failures.length) {
    console.error(failures.join('\n'));
    console.error(`${failures.length} failures`);
    process.exit(1);
  }
  console.log(`${words.length} words; ten reference rows match; ${days} days agree with the source`);
  console.log(`${days - settled.length} days agree with the second source; ` +
              `${settled.length} days where it differs, each agreeing with ICU:`);
  for (const line of settled) console.log('  ' + line);
  if (checkOnly) return;

  const rows = [];
  for (let i = 0; i < words.length; i += 6) {
    rows.push('    ' + words.slice(i, i + 6).map((w) => '0x' + w.toString(16).toUpperCase().padStart(6, '0') + ',').join(' '));
  }
  const out = `// Generated by lunar_year_info_generator/generate.js; do not edit by hand.
// Entry i describes the lunar year that begins in the Gregorian year ${FIRST_YEAR} + i: bits 0-4 the
// day and bits 5-6 the month of its new year, bits 7-19 the lengths of its months (first month
// at bit 19; 1 = 30 days, 0 = 29), bits 20-23 the month a leap month follows (0: none).
#include "weather/lunar_calendar.h"

namespace qimu {

const uint32_t lunar_year_info[kLunarYearCount] = {
${rows.join('\n')}
};

}  // namespace qimu
`;
  fs.writeFileSync(path.join(__dirname, '..', 'lunar_year_info.cpp'), out);
  console.log('wrote lunar_year_info.cpp');
}

main();
