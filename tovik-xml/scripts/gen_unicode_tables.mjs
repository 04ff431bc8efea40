#!/usr/bin/env node
// Writes src/regexp/unicode_tables.inc: the general-category range tables of
// the Unicode Character Database 4.0.1 (npm @unicode/unicode-4.0.1 1.6.17) and
// the block table of schema regular expressions. Run once after a change:
//   node tovik-xml/scripts/gen_unicode_tables.mjs [node_modules dir]
import { createRequire } from 'node:module';
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const modules = process.argv[2] ?? join(here, '../../.cache/npm/node_modules');
const require = createRequire(join(modules, 'x.js'));
const pkg = '@unicode/unicode-4.0.1';

// Atom kind, short name, package directory. Majors are unions of their minors.
const minors = [
  [101, 'Lu', 'Uppercase_Letter'], [102, 'Ll', 'Lowercase_Letter'], [103, 'Lt', 'Titlecase_Letter'],
  [104, 'Lm', 'Modifier_Letter'], [105, 'Lo', 'Other_Letter'],
  [107, 'Mn', 'Nonspacing_Mark'], [108, 'Mc', 'Spacing_Mark'], [109, 'Me', 'Enclosing_Mark'],
  [111, 'Nd', 'Decimal_Number'], [112, 'Nl', 'Letter_Number'], [113, 'No', 'Other_Number'],
  [115, 'Pc', 'Connector_Punctuation'], [116, 'Pd', 'Dash_Punctuation'], [117, 'Ps', 'Open_Punctuation'],
  [118, 'Pe', 'Close_Punctuation'], [119, 'Pi', 'Initial_Punctuation'], [120, 'Pf', 'Final_Punctuation'],
  [121, 'Po', 'Other_Punctuation'],
  [123, 'Zs', 'Space_Separator'], [124, 'Zl', 'Line_Separator'], [125, 'Zp', 'Paragraph_Separator'],
  [127, 'Sm', 'Math_Symbol'], [128, 'Sc', 'Currency_Symbol'], [129, 'Sk', 'Modifier_Symbol'], [130, 'So', 'Other_Symbol'],
  [132, 'Cc', 'Control'], [133, 'Cf', 'Format'], [0, 'Cs', 'Surrogate'], [134, 'Co', 'Private_Use'],
];
const majors = [[100, 'L'], [106, 'M'], [110, 'N'], [114, 'P'], [122, 'Z'], [126, 'S'], [131, 'C']];

// Block names of schema regular expressions (XML Schema Part 2, F.1.1, with the
// names of Unicode 4.0.1 beside the older ones) and their ranges.
const blocks = `AegeanNumbers 10100-1013F; AlphabeticPresentationForms FB00-FB4F; Arabic 0600-06FF; ArabicPresentationForms-A FB50-FDFF; ArabicPresentationForms-B FE70-FEFF; Armenian 0530-058F; Arrows 2190-21FF; BasicLatin 0000-007F; Bengali 0980-09FF; BlockElements 2580-259F; Bopomofo 3100-312F; BopomofoExtended 31A0-31BF; BoxDrawing 2500-257F; BraillePatterns 2800-28FF; Buhid 1740-175F; ByzantineMusicalSymbols 1D000-1D0FF; CJKCompatibility 3300-33FF; CJKCompatibilityForms FE30-FE4F; CJKCompatibilityIdeographs F900-FAFF; CJKCompatibilityIdeographsSupplement 2F800-2FA1F; CJKRadicalsSupplement 2E80-2EFF; CJKSymbolsandPunctuation 3000-303F; CJKUnifiedIdeographs 4E00-9FFF; CJKUnifiedIdeographsExtensionA 3400-4DBF; CJKUnifiedIdeographsExtensionB 20000-2A6DF; Cherokee 13A0-13FF; CombiningDiacriticalMarks 0300-036F; CombiningDiacriticalMarksforSymbols 20D0-20FF; CombiningHalfMarks FE20-FE2F; CombiningMarksforSymbols 20D0-20FF; ControlPictures 2400-243F; CurrencySymbols 20A0-20CF; CypriotSyllabary 10800-1083F; Cyrillic 0400-04FF; CyrillicSupplement 0500-052F; Deseret 10400-1044F; Devanagari 0900-097F; Dingbats 2700-27BF; EnclosedAlphanumerics 2460-24FF; EnclosedCJKLettersandMonths 3200-32FF; Ethiopic 1200-137F; GeneralPunctuation 2000-206F; GeometricShapes 25A0-25FF; Georgian 10A0-10FF; Gothic 10330-1034F; Greek 0370-03FF; GreekExtended 1F00-1FFF; GreekandCoptic 0370-03FF; Gujarati 0A80-0AFF; Gurmukhi 0A00-0A7F; HalfwidthandFullwidthForms FF00-FFEF; HangulCompatibilityJamo 3130-318F; HangulJamo 1100-11FF; HangulSyllables AC00-D7AF; Hanunoo 1720-173F; Hebrew 0590-05FF; HighPrivateUseSurrogates DB80-DBFF; HighSurrogates D800-DB7F; Hiragana 3040-309F; IPAExtensions 0250-02AF; IdeographicDescriptionCharacters 2FF0-2FFF; Kanbun 3190-319F; KangxiRadicals 2F00-2FDF; Kannada 0C80-0CFF; Katakana 30A0-30FF; KatakanaPhoneticExtensions 31F0-31FF; Khmer 1780-17FF; KhmerSymbols 19E0-19FF; Lao 0E80-0EFF; Latin-1Supplement 0080-00FF; LatinExtended-A 0100-017F; LatinExtended-B 0180-024F; LatinExtendedAdditional 1E00-1EFF; LetterlikeSymbols 2100-214F; Limbu 1900-194F; LinearBIdeograms 10080-100FF; LinearBSyllabary 10000-1007F; LowSurrogates DC00-DFFF; Malayalam 0D00-0D7F; MathematicalAlphanumericSymbols 1D400-1D7FF; MathematicalOperators 2200-22FF; MiscellaneousMathematicalSymbols-A 27C0-27EF; MiscellaneousMathematicalSymbols-B 2980-29FF; MiscellaneousSymbols 2600-26FF; MiscellaneousSymbolsandArrows 2B00-2BFF; MiscellaneousTechnical 2300-23FF; Mongolian 1800-18AF; MusicalSymbols 1D100-1D1FF; Myanmar 1000-109F; NumberForms 2150-218F; Ogham 1680-169F; OldItalic 10300-1032F; OpticalCharacterRecognition 2440-245F; Oriya 0B00-0B7F; Osmanya 10480-104AF; PhoneticExtensions 1D00-1D7F; PrivateUse E000-F8FF, F0000-FFFFF, 100000-10FFFF; PrivateUseArea E000-F8FF; Runic 16A0-16FF; Shavian 10450-1047F; Sinhala 0D80-0DFF; SmallFormVariants FE50-FE6F; SpacingModifierLetters 02B0-02FF; Specials FFF0-FFFF; SuperscriptsandSubscripts 2070-209F; SupplementalArrows-A 27F0-27FF; SupplementalArrows-B 2900-297F; SupplementalMathematicalOperators 2A00-2AFF; SupplementaryPrivateUseArea-A F0000-FFFFF; SupplementaryPrivateUseArea-B 100000-10FFFF; Syriac 0700-074F; Tagalog 1700-171F; Tagbanwa 1760-177F; Tags E0000-E007F; TaiLe 1950-197F; TaiXuanJingSymbols 1D300-1D35F; Tamil 0B80-0BFF; Telugu 0C00-0C7F; Thaana 0780-07BF; Thai 0E00-0E7F; Tibetan 0F00-0FFF; Ugaritic 10380-1039F; UnifiedCanadianAboriginalSyllabics 1400-167F; VariationSelectors FE00-FE0F; VariationSelectorsSupplement E0100-E01EF; YiRadicals A490-A4CF; YiSyllables A000-A48F; YijingHexagramSymbols 4DC0-4DFF`;

function rangesOf(dir) {
  const points = require(`${pkg}/General_Category/${dir}/code-points.js`);
  const sorted = [...points].sort((a, b) => a - b);
  const out = [];
  for (const c of sorted) {
    const last = out[out.length - 1];
    if (last && last[1] + 1 === c) last[1] = c;
    else out.push([c, c]);
  }
  return out;
}
function merge(lists) {
  const all = lists.flat().map((r) => [...r]).sort((a, b) => a[0] - b[0]);
  const out = [];
  for (const r of all) {
    const last = out[out.length - 1];
    if (last && last[1] + 1 >= r[0]) last[1] = Math.max(last[1], r[1]);
    else out.push(r);
  }
  return out;
}
// Splits at U+FFFF: 16-bit pairs below, 32-bit pairs above.
function split(ranges) {
  const lo = [], hi = [];
  for (const [a, b] of ranges) {
    if (b <= 0xffff) lo.push([a, b]);
    else if (a > 0xffff) hi.push([a, b]);
    else { lo.push([a, 0xffff]); hi.push([0x10000, b]); }
  }
  return { lo, hi };
}
const hex = (n) => '0x' + n.toString(16).toUpperCase();
function emit(name, ranges) {
  const { lo, hi } = split(ranges);
  const row = (list) => list.map(([a, b]) => `{${hex(a)}, ${hex(b)}}`).join(', ');
  let s = `constexpr Range16 ${name}_16[] = {${row(lo)}${lo.length ? '' : '{1, 0}'}};\n`;
  s += `constexpr Range32 ${name}_32[] = {${row(hi)}${hi.length ? '' : '{1, 0}'}};\n`;
  s += `constexpr Table ${name}{std::span<const Range16>(${name}_16, ${lo.length}), std::span<const Range32>(${name}_32, ${hi.length})};\n`;
  return s;
}

let out = '// Generated by tovik-xml/scripts/gen_unicode_tables.mjs from the Unicode Character\n' +
  '// Database 4.0.1 (npm @unicode/unicode-4.0.1 1.6.17). Do not edit.\n\n';
const byShort = {};
for (const [, short, dir] of minors) {
  byShort[short] = rangesOf(dir);
  out += emit(`CAT_${short.toUpperCase()}`, byShort[short]);
}
for (const [, major] of majors) {
  const members = minors.filter(([, s]) => s[0] === major).map(([, s]) => byShort[s]);
  out += emit(`CAT_${major}`, merge(members));
}
out += '\n// Atom kind -> table (kinds without code points have no entry).\n';
out += 'constexpr std::pair<std::uint32_t, const Table*> CATEGORY_TABLES[] = {\n';
for (const [kind, major] of majors) out += `    {${kind}, &CAT_${major}},\n`;
for (const [kind, short] of minors) if (kind) out += `    {${kind}, &CAT_${short.toUpperCase()}},\n`;
out += '};\n\n';

const entries = blocks.split(';').map((s) => s.trim()).filter(Boolean).map((s) => {
  const sp = s.indexOf(' ');
  const name = s.slice(0, sp);
  const ranges = s.slice(sp + 1).split(',').map((r) => r.trim().split('-').map((h) => parseInt(h, 16)));
  return { name, ranges };
});
entries.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
if (entries.length !== 128) throw new Error(`expected 128 blocks, got ${entries.length}`);
entries.forEach((e, i) => { out += emit(`BLOCK_${i}`, e.ranges); });
out += '\n// Sorted by name (byte order).\nconstexpr Block BLOCKS[] = {\n';
entries.forEach((e, i) => { out += `    {"${e.name}", &BLOCK_${i}},\n`; });
out += '};\n';
writeFileSync(join(here, '../src/regexp/unicode_tables.inc'), out);
console.log(`wrote ${minors.length + majors.length} categories and ${entries.length} blocks`);
