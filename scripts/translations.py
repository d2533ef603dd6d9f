#!/usr/bin/env python3
"""The interface's text catalogs under translations/.

  update   re-extracts every text key from the sources into the catalogs,
           keeping what is translated; a new key gets a Traditional draft
           (OpenCC s2twp with translations/zh_Hant-overrides.tsv) and an
           empty English entry; lists what is still untranslated.
           --redraft drafts every Traditional entry anew.
  check    fails on a key missing or empty in a catalog, on a translation
           whose placeholders differ from its key's or that keeps two values
           of one kind in order without positions (%1$@, %2$@), on an English
           count without its plural forms, on a key with two or more values
           of one kind that has no row in the rendering test (ORDER_TESTS),
           which asserts where each value lands; on a Simplified-only character in
           zh_Hant or a half-width , ; : ? ! punctuating its Chinese text, or
           an English word in it that the catalog translates on its own
           ("Gamma", where 伽马 is a key; names listed in
           translations/latin-names.txt stay); on
           a looked-up text joined to another piece with +, on a Chinese
           literal the code shows without a lookup, and on a desktop entry out
           of step. The style guide's rules a script can see: "may" in
           English (a possibility is "might"); a drop-down's choice in
           English not in sentence case (choices are the keys given to
           addItem/insertItem, those looked up with the disambiguation
           "choice", and those listed in translations/drop-down-choices.txt);
           a Traditional text that says another word for an English term
           than translations/zh_Hant-terms.tsv gives; "were not" and the
           like where the rest contracts; a reason (disambiguation
           "reason") starting with a capital; a number apart from its unit
           ("128 kbps") without a no-break space; a point's coordinates
           joined by 、 in Traditional.
  import   LANG FILE: sets translations from a tab-separated file
           (key, translation[, plural]) with "\\n" for a line break.
  keys     prints every key with where it is used.

Keys are the Simplified Chinese literals given to Localization::text or
Localization::format (their first argument, every branch of a ?: included)
and those wrapped in TEXT_NOOP.
"""
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

ROOT = os.environ.get("LUMVEX_TRANSLATIONS_ROOT") or os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CATALOGS = {"en": "translations/lumvex_en.ts", "zh_Hant": "translations/lumvex_zh_Hant.ts"}
OVERRIDES = "translations/zh_Hant-overrides.tsv"
DESKTOP = "data/lumvex.desktop.in"
CONTEXT = "Lumvex"
# Chinese literals that are not interface texts: log lines for developers
# and names of files written on disk.
NOT_TEXTS = "translations/not-texts.txt"

LOOKUPS = {"Localization::text", "Localization::format", "TEXT_NOOP"}
LOGGING = re.compile(r"^(qC?(Debug|Info|Warning|Critical)|qFatal)$")
CJK = re.compile(r"[\u3400-\u9fff\uff00-\uffef\u3000-\u303f]")
# "%2$@" is the key's second "%@", "%1$lld" its first "%lld": a translation
# places each argument where its language needs it.
PLACEHOLDER = re.compile(r"%(?:(?:\d{1,2}\$)?(?:lld|@)|n|\d{1,2})")
POSITIONAL = re.compile(r"%(?:(\d{1,2})\$)?(lld|@)")
SIMPLIFIED_ONLY = "translations/simplified-only.txt"
# Latin words a Traditional text may keep although an English entry says one
# of them alone: names of formats, standards and brands, one a line.
LATIN_NAMES = "translations/latin-names.txt"
# The rendering test that fills every key with two or more values of one kind
# with distinct values and asserts where each lands in each catalog; one row
# a line: {"key", "en order", "zh_Hant order"}.
ORDER_TESTS = "tests/Utilities/PlaceholderOrderTests.cpp"
# Keys shown as a drop-down's choices that the code hands over through a
# function (a title of each enum value), one a line.
CHOICES = "translations/drop-down-choices.txt"
# A drop-down's items: keys looked up inside these calls are choices, and so
# are keys looked up with this disambiguation.
CHOICE_CALLS = {"addItem", "addItems", "insertItem", "insertItems"}
CHOICE_DISAMBIGUATION = "choice"
# One Taiwan word for one English term: "English term<TAB>word", one a line.
TERMS = "translations/zh_Hant-terms.tsv"
ORDER_ROW = re.compile(r'^\s*\{"((?:[^"\\]|\\.)*)",\s*"[^"]*",\s*"[^"]*"\},?\s*$')


def placeholders(text):
    """The kinds of values a sentence fills, sorted: "%2$@" counts as "%@"."""
    return sorted(re.sub(r"^%\d{1,2}\$", "%", p) for p in PLACEHOLDER.findall(text))


def position_problem(form, key):
    """Why `form` cannot fill the arguments of `key` in their places, or
    None. Where the key has two or more values of one kind, each must say
    which one it is (its position among that kind in the key), every one
    exactly once."""
    for kind in ("@", "lld"):
        count = sum(1 for m in POSITIONAL.finditer(key) if m.group(2) == kind and not m.group(1))
        used = [m.group(1) for m in POSITIONAL.finditer(form) if m.group(2) == kind]
        numbered = [int(u) for u in used if u]
        if numbered and len(numbered) != len(used):
            return "mixes positions and unnumbered %%%s" % kind
        if count >= 2 and len(numbered) != len(used):
            return "keeps %d %%%s in order without positions (write %%1$%s, %%2$%s…)" % (count, kind, kind, kind)
        if numbered and sorted(numbered) != list(range(1, count + 1)):
            return "positions %s of %%%s do not name each of the key's %d once" % (numbered, kind, count)
    return None


def numbered(form, key):
    """`form` with each kind the key has two or more of numbered in the
    order they come ("%@ → %@" → "%1$@ → %2$@"): a draft that keeps the key's
    order says so."""
    for kind in ("@", "lld"):
        count = sum(1 for m in POSITIONAL.finditer(key) if m.group(2) == kind)
        if count < 2 or re.search(r"%\d{1,2}\$" + re.escape(kind), form):
            continue
        n = [0]

        def number(m):
            if m.group(2) != kind or m.group(1):
                return m.group(0)
            n[0] += 1
            return "%%%d$%s" % (n[0], kind)

        form = POSITIONAL.sub(number, form)
    return form


# An English count sentence: a number followed by a plural noun.
COUNTED_PLURAL = re.compile(r"%(?:\d{1,2}\$)?lld\s+(?:[A-Za-z]+\s+)?([A-Za-z]+s\b|[A-Za-z]+\(s\))")
NOT_PLURAL_NOUNS = {"is", "was", "has", "as", "its", "this", "us", "yes", "less", "across", "ms", "fps", "dpi", "px",
                    "kbps", "mbps"}


def needs_plural(lang, key, entry):
    """An English sentence that counts something with one form for every
    count, or a plural entry without both of its forms."""
    if lang != "en" or "%lld" not in key:
        return False
    if entry.numerus:
        return len(entry.forms) != 2
    for m in COUNTED_PLURAL.finditer(entry.forms[0]):
        if m.group(1).lower() not in NOT_PLURAL_NOUNS:
            return True
    return False


def repeats_a_kind(key):
    """Whether `key` fills two or more values of one kind."""
    text = key.rpartition(SEP)[2]
    return any(sum(1 for m in POSITIONAL.finditer(text) if m.group(2) == kind) >= 2 for kind in ("@", "lld"))


def order_rows():
    """The keys the rendering test has rows for."""
    path = os.path.join(ROOT, ORDER_TESTS)
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as f:
        return {unescape(m.group(1)) for m in (ORDER_ROW.match(line) for line in f) if m}


# Chinese text writes these full width. A half-width one is left alone where
# it is no punctuation of the sentence: a key's name ("Ctrl+,"), the mark
# named on its own ("不能包含 / 或 :"), or inside Latin text ("1,000",
# "12:30", "-h, --help", "https://").
FULL_WIDTH = {",": "，", ";": "；", ":": "：", "?": "？", "!": "！"}
LATIN = re.compile(r"[A-Za-z0-9]")


def half_width_marks(text):
    """Each half-width , ; : ? ! that punctuates Chinese `text`, as
    (mark, the text around it)."""
    if not CJK.search(text):
        return []
    # A value is a word of the sentence it fills ("位置 %lld%, %lld%").
    masked = PLACEHOLDER.sub(lambda m: "\u3007" * len(m.group(0)), text)
    found = []
    for i, c in enumerate(masked):
        if c not in FULL_WIDTH:
            continue
        before, after = masked[i - 1:i], masked[i + 1:i + 2]
        if before == "+":
            continue
        if before in ("", " ", "\n", "「") and after in ("", " ", "\n", "」"):
            continue
        left, right = masked[:i].rstrip(" ")[-1:], masked[i + 1:].lstrip(" ")[:1]
        if LATIN.match(left) and (LATIN.match(right) or right in ("-", "/")):
            continue
        found.append((c, text[max(0, i - 8):i + 8]))
    return found


LATIN_WORD = re.compile(r"(?<![A-Za-z0-9$%])[A-Za-z][A-Za-z0-9]*(?:'[A-Za-z]+)?(?![A-Za-z0-9])")
LATIN_LETTER = re.compile(r"[A-Za-z]")


def latin_names():
    path = os.path.join(ROOT, LATIN_NAMES)
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as f:
        return {line.strip().lower() for line in f if line.strip() and not line.startswith("#")}


def english_words(catalogs, keys):
    """The English words that translate a Chinese key all by themselves
    ("Gamma" for 伽马), lower case, each with its key. A key that writes
    the word in Latin itself names the thing alike in every language."""
    words = {}
    for key in sorted(keys):
        e = catalogs["en"].get(key)
        text = key.rpartition(SEP)[2]
        if e is None or e.vanished or e.numerus or LATIN_LETTER.search(text):
            continue
        form = e.forms[0].strip()
        if LATIN_WORD.fullmatch(form):
            words.setdefault(form.lower(), key)
    return words


def english_left_in(form, key, words, allowed):
    """The English words of `form`, a Traditional text, that the catalog
    translates (its key has a Chinese word for them), as (word, their key)."""
    found = []
    text = key.rpartition(SEP)[2]
    for m in LATIN_WORD.finditer(PLACEHOLDER.sub(" ", form)):
        word = m.group(0)
        own = word.lower()
        if own in words and own not in allowed and not re.search(r"(?i)(?<![A-Za-z])%s(?![A-Za-z])" % re.escape(word), text):
            found.append((word, words[own]))
    return found


def listed_lines(relative):
    path = os.path.join(ROOT, relative)
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]


# "May" is for permission; a possibility is "might".
MAY = re.compile(r"(?i)(?<![A-Za-z])may(?![A-Za-z])")
# The rest of the interface contracts: "weren't", "couldn't", "can't".
UNCONTRACTED = re.compile(r"(?i)(?<![A-Za-z])(?:(?:are|were|is|was|could|can|do|does|did|has|have|had|will|would|"
                          r"should|must) not|cannot)(?![A-Za-z])")
# A reason stands inside the sentence that gives it ("Couldn't rename: an
# item named…"): keys looked up with this disambiguation are reasons.
REASON_DISAMBIGUATION = "reason"
# A number and its unit stay on one line: "128\u00a0kbps", never "128 kbps".
UNITS = r"(?:[kMG]bps|[kKMGT]B|px|fps|ms|s|dpi|k?Hz|MP)"
UNIT_APART = re.compile(r"(?:(?<![A-Za-z])\d+|%(?:\d{1,2}\$)?(?:lld|@)) " + UNITS + r"(?![A-Za-z])")
# A point's two coordinates, which a key joins with ", ", are one value: the
# Traditional text joins them with "，", not the list mark "、".
VALUE = r"%(?:\d{1,2}\$)?(?:lld|@)%?"
COORDINATES = re.compile(VALUE + r", ?" + VALUE)
LISTED_COORDINATES = re.compile(VALUE + "、" + VALUE)
# Words every English sentence writes with a capital.
CAPITALISED = {"Trash", "Lumvex", "Fn", "Esc", "Ctrl", "Shift", "Alt", "Enter", "Space", "Tab", "I"}


def title_case_words(form, names):
    """The words of `form` past each sentence's first that start with a
    capital and go on in lower case ("Keep Whole Picture"): a choice of a
    drop-down reads in sentence case. Names (`names`, lower case) stay."""
    found = []
    for sentence in re.split(r"(?<=[.!?])\s+|\n", PLACEHOLDER.sub(" ", form)):
        for i, m in enumerate(LATIN_WORD.finditer(sentence)):
            word = m.group(0)
            if i and re.match(r"[A-Z][a-z]", word) and word not in CAPITALISED and word.lower() not in names:
                found.append(word)
    return found


def terms():
    """(English term, lower case; its Taiwan word) pairs."""
    pairs = []
    for line in listed_lines(TERMS):
        term, word = line.split("\t")
        pairs.append((term.strip().lower(), word.strip()))
    return pairs


def bare(text):
    """A label without its closing "…" or colon, for comparing words."""
    return re.sub(r"(…|:|：)$", "", text.strip())


def term_problem(english, hant, term, word):
    """Why `hant` does not say `word` where `english` says `term`, or None:
    an entry that is the term alone is the word alone; a sentence saying the
    term says the word."""
    if bare(english).lower() == term:
        return None if bare(hant) == word else "the English is %r alone: write %r alone" % (english, word)
    if re.search(r"(?i)(?<![A-Za-z])%s(?![A-Za-z])" % re.escape(term), english) and word not in hant:
        return "the English says %r: write %r" % (term, word)
    return None


def simplified_only():
    path = os.path.join(ROOT, SIMPLIFIED_ONLY)
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as f:
        return {c for line in f if not line.startswith("#") for c in line.strip()}


# --------------------------------------------------------------------------
# Sources
# --------------------------------------------------------------------------

ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "'": "'", "?": "?", "0": "\0", "a": "\a"}


def unescape(body):
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        n = body[i + 1]
        if n == "x":
            m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
            out.append(chr(int(m.group(0), 16)))
            i += 2 + len(m.group(0))
        elif n in "uU":
            width = 4 if n == "u" else 8
            out.append(chr(int(body[i + 2:i + 2 + width], 16)))
            i += 2 + width
        else:
            out.append(ESCAPES.get(n, n))
            i += 2
    # \x escapes in a narrow literal are UTF-8 bytes.
    text = "".join(out)
    try:
        return text.encode("latin-1").decode("utf-8") if all(ord(ch) < 256 for ch in text) else text
    except UnicodeDecodeError:
        return text


TOKEN = re.compile(r"""
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\((?P<rawbody>.*?)\)(?P=delim)")
  | (?P<string>(?:u8|u|U|L)?"(?P<body>(?:[^"\\\n]|\\.)*)")
  | (?P<char>'(?:[^'\\\n]|\\.)*')
  | (?P<ident>[A-Za-z_][A-Za-z_0-9]*(?:\s*::\s*[A-Za-z_][A-Za-z_0-9]*)*)
  | (?P<preproc>^[ \t]*\#[^\n]*(?:\\\n[^\n]*)*)
  | (?P<punct>[(){}\[\];,?:])
  | (?P<other>\S)
""", re.S | re.X | re.M)


SEP = "\x04"  # between a disambiguation and its key, as Qt writes them


class Literal:
    def __init__(self, text, path, line, is_key, logged, in_choice=False):
        self.text, self.path, self.line, self.is_key, self.logged = text, path, line, is_key, logged
        self.in_choice = in_choice  # looked up inside a drop-down's addItem()
        self.disambiguation = ""

    def key(self):
        return self.disambiguation + SEP + self.text if self.disambiguation else self.text


JOINED = {"Localization::text", "Localization::format"}


def scan(path, joins=None):
    """Every string literal of a file (adjacent ones joined), with whether it
    is a key and whether it sits in a logging statement. A looked-up text
    that `+` joins to another piece is added to `joins` as (path, line)."""
    with open(path, encoding="utf-8") as f:
        source = f.read()
    rel = os.path.relpath(path, ROOT)
    literals = []
    # One frame per open bracket: [callee, argument index, key literal].
    stack = []
    previous_ident = None
    logging = False  # the statement so far names a logging macro
    pending = None  # [text, line, is_key, logged, frame, argument, in_choice] while adjacent literals join
    before = None  # the token before this one
    joiner = False  # the tokens before this one are "+" or "+="
    closed = None  # line of a lookup whose ")" was the token before

    def flush():
        nonlocal pending
        if pending:
            text, line, is_key, logged, frame, argument, in_choice = pending
            lit = Literal(text, rel, line, is_key, logged, in_choice)
            if is_key:
                frame[2] = lit
            elif frame and frame[0] == "Localization::text" and argument == 1 and frame[2]:
                # The second argument tells apart two senses of one key.
                frame[2].disambiguation = text
                lit.logged = True
            literals.append(lit)
            pending = None

    for m in TOKEN.finditer(source):
        kind = m.lastgroup if m.lastgroup not in ("delim", "rawbody", "body") else None
        if kind is None:
            for k in ("comment", "raw", "string", "char", "ident", "preproc", "punct", "other"):
                if m.group(k) is not None:
                    kind = k
                    break
        if kind in ("comment", "preproc"):
            continue
        token = m.group(0)
        line_here = source.count("\n", 0, m.start()) + 1
        if joins is not None:
            if closed is not None and token == "+":
                joins.append((rel, closed))
            if kind == "ident" and re.sub(r"\s+", "", token) in JOINED and joiner:
                joins.append((rel, line_here))
        joiner = token == "+" or (token == "=" and before == "+")
        closed = None
        if kind in ("string", "raw"):
            text = m.group("rawbody") if kind == "raw" else unescape(m.group("body"))
            line = source.count("\n", 0, m.start()) + 1
            if pending:
                pending[0] += text
            else:
                frame = stack[-1] if stack else None
                is_key = bool(frame and frame[0] in LOOKUPS and frame[1] == 0)
                logged = logging
                in_choice = is_key and any(f[0] and f[0].rsplit("::", 1)[-1] in CHOICE_CALLS for f in stack)
                pending = [text, line, is_key, logged, frame, frame[1] if frame else -1, in_choice]
            previous_ident = None
            before = token
            continue
        flush()
        before = token
        if kind == "ident":
            ident = re.sub(r"\s+", "", token)
            previous_ident = ident
            logging = logging or bool(LOGGING.match(ident))
            continue
        if token == "(" or token == "[" or token == "{":
            stack.append([previous_ident if token == "(" else None, 0, None])
            if token == "{":
                logging = False
        elif token in ")]}":
            if stack:
                if token == ")" and stack[-1][0] in JOINED:
                    closed = line_here
                stack.pop()
            if token == "}":
                logging = False
        elif token == "," and stack:
            stack[-1][1] += 1
        elif token == ";":
            logging = False
        previous_ident = None
    flush()
    return literals


def source_files():
    for folder, _, files in os.walk(os.path.join(ROOT, "src")):
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(folder, name)


def desktop_keys():
    """The desktop entry's Simplified texts are keys too."""
    keys = []
    with open(os.path.join(ROOT, DESKTOP), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^(\w+)\[zh_CN\]=(.*)$", line.rstrip("\n"))
            if m:
                keys.append((m.group(1), m.group(2)))
    return keys


def gather(joins=None, choices=None):
    """(keys with their first place of use, literals shown without a lookup);
    looked-up texts joined to other pieces are added to `joins`, keys looked
    up inside a drop-down's addItem() to `choices`."""
    keys, unrouted = {}, []
    for path in sorted(source_files()):
        for lit in scan(path, joins):
            if lit.is_key:
                keys.setdefault(lit.key(), "%s:%d" % (lit.path, lit.line))
                if choices is not None and lit.in_choice:
                    choices.add(lit.key())
            elif CJK.search(lit.text) and not lit.logged:
                unrouted.append(lit)
    for field, text in desktop_keys():
        keys.setdefault(text, "%s:%s" % (DESKTOP, field))
    return keys, unrouted


def not_texts():
    path = os.path.join(ROOT, NOT_TEXTS)
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as f:
        return {line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")}


# --------------------------------------------------------------------------
# Catalogs
# --------------------------------------------------------------------------

class Entry:
    def __init__(self, source, forms=None, numerus=False, vanished=False):
        self.source = source
        self.forms = forms or [""]
        self.numerus = numerus
        self.vanished = vanished

    def empty(self):
        return any(not f.strip() for f in self.forms)


def read_catalog(lang):
    path = os.path.join(ROOT, CATALOGS[lang])
    entries = {}
    if not os.path.exists(path):
        return entries
    root = ET.parse(path).getroot()
    for message in root.iter("message"):
        source = message.findtext("source") or ""
        comment = message.findtext("comment") or ""
        if comment:
            source = comment + SEP + source
        translation = message.find("translation")
        numerus = message.get("numerus") == "yes"
        if numerus:
            forms = [f.text or "" for f in translation.findall("numerusform")]
        else:
            forms = [translation.text or ""] if translation is not None else [""]
        vanished = translation is not None and translation.get("type") in ("vanished", "obsolete")
        entries[source] = Entry(source, forms, numerus, vanished)
    return entries


def xml_text(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def write_catalog(lang, entries):
    language = {"en": "en", "zh_Hant": "zh_TW"}[lang]
    out = ['<?xml version="1.0" encoding="utf-8"?>', "<!DOCTYPE TS>",
           '<TS version="2.1" language="%s" sourcelanguage="zh_CN">' % language,
           "<context>", "    <name>%s</name>" % CONTEXT]
    for source in sorted(entries):
        e = entries[source]
        kind = ' type="vanished"' if e.vanished else ""
        out.append('    <message numerus="yes">' if e.numerus else "    <message>")
        comment, _, text = source.rpartition(SEP)
        out.append("        <source>%s</source>" % xml_text(text))
        if comment:
            out.append("        <comment>%s</comment>" % xml_text(comment))
        if e.numerus:
            out.append("        <translation%s>" % kind)
            for form in e.forms:
                out.append("            <numerusform>%s</numerusform>" % xml_text(form))
            out.append("        </translation>")
        else:
            out.append("        <translation%s>%s</translation>" % (kind, xml_text(e.forms[0])))
        out.append("    </message>")
    out += ["</context>", "</TS>", ""]
    with open(os.path.join(ROOT, CATALOGS[lang]), "w", encoding="utf-8") as f:
        f.write("\n".join(out))


def overrides():
    """Reviewed fixes to OpenCC's drafts, as (wrong, right) pairs."""
    pairs = []
    path = os.path.join(ROOT, OVERRIDES)
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            wrong, right = line.split("\t")
            pairs.append((wrong, right))
    return pairs


def replace_all(text, pairs, mark=False):
    """One pass, the longest match winning, so a phrase listed as itself
    keeps a shorter word inside it from being replaced. Marked replacements
    and text already marked are left alone by a later pass."""
    if not pairs:
        return text
    table = dict(pairs)
    pattern = re.compile("\ue000[^\ue001]*\ue001|" + "|".join(re.escape(w) for w in sorted(table, key=len, reverse=True)))

    def fix(m):
        if m.group(0).startswith("\ue000"):
            return m.group(0)
        return "\ue000%s\ue001" % table[m.group(0)] if mark else table[m.group(0)]

    return pattern.sub(fix, text)


def draft_traditional(texts):
    """Taiwan Traditional drafts of Simplified texts. The override table is
    applied before OpenCC (its Simplified words: one Simplified word with two
    Taiwan words) and after it (its Traditional words)."""
    if not texts:
        return []
    fixes = overrides()
    # A fix's Taiwan words are final: OpenCC sees a numbered stand-in for
    # each (it would turn a fix's 項目 into 專案).
    fixed = []

    def stand_in(m):
        fixed.append(m.group(0))
        return "\ue000%d\ue001" % (len(fixed) - 1)

    marked = (re.sub("\ue000[^\ue001]*\ue001", stand_in, replace_all(t, fixes, mark=True)) for t in texts)
    joined = "\n".join(m.replace("\n", "\u2028") for m in marked)
    done = subprocess.run(["opencc", "-c", "s2twp"], input=joined, capture_output=True, text=True, check=True).stdout
    done = re.sub("\ue000(\\d+)\ue001", lambda m: fixed[int(m.group(1))], done)
    drafts = done.rstrip("\n").split("\n")
    assert len(drafts) == len(texts), "OpenCC changed the number of lines"
    return [re.sub("[\ue000\ue001]", "", replace_all(d.replace("\u2028", "\n"), fixes)) for d in drafts]


# --------------------------------------------------------------------------
# Desktop entry
# --------------------------------------------------------------------------

def desktop_lines(catalogs):
    """The desktop entry with every zh_CN line followed by its [en] and
    [zh_TW] lines from the catalogs."""
    path = os.path.join(ROOT, DESKTOP)
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip("\n") for l in f]
    out = []
    for line in lines:
        if re.match(r"^\w+\[(en|zh_TW)\]=", line):
            continue
        out.append(line)
        m = re.match(r"^(\w+)\[zh_CN\]=(.*)$", line)
        if m:
            for lang, code in (("en", "en"), ("zh_Hant", "zh_TW")):
                e = catalogs[lang].get(m.group(2))
                if e and not e.empty():
                    out.append("%s[%s]=%s" % (m.group(1), code, e.forms[0]))
    return out


# --------------------------------------------------------------------------
# Commands
# --------------------------------------------------------------------------

def untranslated(catalogs, keys):
    missing = {}
    for lang, entries in catalogs.items():
        missing[lang] = sorted(k for k in keys if k not in entries or entries[k].empty())
    return missing


def update(redraft=False):
    keys, _ = gather()
    catalogs = {lang: read_catalog(lang) for lang in CATALOGS}
    new_hant = sorted(k for k in keys if redraft or k not in catalogs["zh_Hant"] or catalogs["zh_Hant"][k].empty())
    for key, text in zip(new_hant, draft_traditional([k.rpartition(SEP)[2] for k in new_hant])):
        catalogs["zh_Hant"][key] = Entry(key, [numbered(text, key.rpartition(SEP)[2])])
    for lang, entries in catalogs.items():
        for key in keys:
            if key not in entries:
                entries[key] = Entry(key)
            entries[key].vanished = False
        for source in [s for s in entries if s not in keys]:
            del entries[source]
        write_catalog(lang, entries)
    lines = desktop_lines(catalogs)
    with open(os.path.join(ROOT, DESKTOP), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    for key in new_hant:
        print("zh_Hant drafted (review): %s -> %s" % (key, catalogs["zh_Hant"][key].forms[0]))
    for lang, ks in untranslated(catalogs, keys).items():
        for k in ks:
            print("%s untranslated: %s" % (lang, k.replace("\n", "\\n")))
    print("%d keys; en %d translated, zh_Hant %d translated" % (
        len(keys), *(len(keys) - len(untranslated(catalogs, keys)[l]) for l in ("en", "zh_Hant"))))


def check():
    joins = []
    choices = set()
    keys, unrouted = gather(joins, choices)
    allowed = not_texts()
    problems = []
    for lit in unrouted:
        if lit.text not in allowed:
            problems.append("%s:%d: shown without a lookup (wrap it in Localization::text or TEXT_NOOP, "
                            "or list it in %s): %s" % (lit.path, lit.line, NOT_TEXTS, lit.text))
    for path, line in joins:
        problems.append("%s:%d: a looked-up text joined to another piece with + (make it one sentence with "
                        "a placeholder)" % (path, line))
    # Log lines are English for everyone: they travel in bug reports.
    for path in sorted(source_files()):
        for lit in scan(path):
            if lit.logged and CJK.search(lit.text):
                problems.append("%s:%d: Chinese in a log line (write it in English, or say a shown sentence "
                                "through Localization::inEnglish): %s" % (lit.path, lit.line, lit.text))
    hans = simplified_only()
    catalogs = {lang: read_catalog(lang) for lang in CATALOGS}
    for lang, entries in catalogs.items():
        for key in sorted(keys):
            e = entries.get(key)
            if e is None or e.vanished:
                problems.append("%s: missing: %s (%s)" % (lang, key, keys[key]))
                continue
            if e.empty():
                problems.append("%s: empty: %s (%s)" % (lang, key, keys[key]))
                continue
            text = key.rpartition(SEP)[2]
            for form in e.forms:
                if placeholders(form) != placeholders(key):
                    problems.append("%s: placeholders %s in %r differ from %s in %r" % (
                        lang, placeholders(form), form, placeholders(key), key))
                elif position_problem(form, text):
                    problems.append("%s: positions: %r %s (%r)" % (lang, form, position_problem(form, text), key))
            if needs_plural(lang, key, e):
                problems.append("%s: plural forms missing (one and other) for a count: %r (%r)" % (lang, e.forms, key))
            for form in e.forms:
                for apart in UNIT_APART.findall(form):
                    problems.append("%s: %r breaks between the number and its unit (join them with a no-break "
                                    "space, U+00A0): %r (%r)" % (lang, apart, form, key))
            if lang == "zh_Hant" and COORDINATES.search(text):
                for form in e.forms:
                    for pair in LISTED_COORDINATES.findall(form):
                        problems.append("%s: a point's coordinates %r joined by the list mark 、 (write %r): %r (%r)" % (
                            lang, pair, pair.replace("、", "，"), form, key))
            if lang == "zh_Hant":
                found = sorted({c for form in e.forms for c in form if c in hans})
                if found:
                    problems.append("%s: Simplified-only characters %s in %r (%r)" % (
                        lang, "".join(found), e.forms, key))
                for mark, around in sorted({m for form in e.forms for m in half_width_marks(form)}):
                    problems.append("%s: half-width %r in Chinese text (write %r): %r (%r)" % (
                        lang, mark, FULL_WIDTH[mark], around, key))
    # An English word in a Traditional text where the catalog has the
    # Traditional one ("Gamma" among 色相、紅、綠、藍; 伽瑪).
    words = english_words(catalogs, keys)
    allowed = latin_names()
    hant = catalogs["zh_Hant"]
    for key in sorted(keys):
        e = hant.get(key)
        if e is None or e.vanished:
            continue
        for word, other in sorted({f for form in e.forms for f in english_left_in(form, key, words, allowed)}):
            said = hant.get(other)
            own = " (%r here)" % said.forms[0] if said and other != key and not said.empty() else ""
            problems.append("zh_Hant: English word %r in %r (%r): the catalog translates %r%s; write that, or list "
                            "the word in %s" % (word, e.forms[0], key, other, own, LATIN_NAMES))
    # The style guide's rules for English.
    en = catalogs["en"]
    listed = listed_lines(CHOICES)
    for key in listed:
        if key not in keys:
            problems.append("%s: a choice no code looks up: %r" % (CHOICES, key))
    choices |= set(listed) | {k for k in keys if k.partition(SEP)[0] == CHOICE_DISAMBIGUATION and SEP in k}
    names = latin_names()
    for key in sorted(keys):
        e = en.get(key)
        if e is None or e.vanished:
            continue
        for form in e.forms:
            if MAY.search(form):
                problems.append('en: "may" in %r (%r): a possibility is "might" (a permission: "can")' % (form, key))
            for said in UNCONTRACTED.findall(form):
                problems.append("en: %r in %r (%r): contract it as the rest does (\"weren't\", \"can't\")" % (
                    said, form, key))
            if key.partition(SEP)[0] == REASON_DISAMBIGUATION and SEP in key and re.match(r"[\"'(]?[A-Z][a-z]", form):
                problems.append("en: a reason starts in lower case inside the sentence that gives it, not %r (%r)" % (
                    form, key))
            if key in choices and title_case_words(form, names):
                problems.append("en: a drop-down's choice in sentence case, not %r (%s capitalised): %r" % (
                    form, ", ".join(title_case_words(form, names)), key))
    # One Taiwan word for one English term.
    for key in sorted(keys):
        e, z = en.get(key), hant.get(key)
        if e is None or z is None or e.vanished or z.vanished:
            continue
        for term, word in terms():
            why = next((term_problem(f, h, term, word) for f in e.forms for h in z.forms
                        if term_problem(f, h, term, word)), None)
            if why:
                problems.append("zh_Hant: %r (%r): %s (%s)" % (z.forms[0], key, why, TERMS))
    rows = order_rows()
    for key in sorted(k for k in keys if repeats_a_kind(k) and k not in rows):
        problems.append("%s: two or more values of one kind and no row asserting where each lands: %r (%s)" % (
            ORDER_TESTS, key, keys[key]))
    for key in sorted(rows - set(keys)):
        problems.append("%s: a row for a key no code looks up: %r" % (ORDER_TESTS, key))
    with open(os.path.join(ROOT, DESKTOP), encoding="utf-8") as f:
        current = [l.rstrip("\n") for l in f]
    if current != desktop_lines(catalogs):
        problems.append("%s: its [en] and [zh_TW] lines differ from the catalogs (run update)" % DESKTOP)
    for p in problems:
        print(p)
    print("%d keys, %d problems" % (len(keys), len(problems)))
    return 1 if problems else 0


def import_tsv(lang, path):
    catalogs = read_catalog(lang)
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            parts = [p.replace("\\n", "\n") for p in line.split("\t")]
            key, forms = parts[0], parts[1:]
            if key not in catalogs:
                print("%s:%d: no such key: %s" % (path, number, key))
                continue
            catalogs[key].forms = forms
            catalogs[key].numerus = len(forms) > 1
    write_catalog(lang, catalogs)


def main(argv):
    if len(argv) >= 2 and argv[1] == "update":
        update(redraft="--redraft" in argv)
        return 0
    if len(argv) >= 2 and argv[1] == "check":
        return check()
    if len(argv) == 4 and argv[1] == "import":
        import_tsv(argv[2], argv[3])
        return 0
    if len(argv) >= 2 and argv[1] == "keys":
        keys, unrouted = gather()
        for k, where in sorted(keys.items(), key=lambda kv: kv[1]):
            print("%s\t%s" % (where, k.replace("\n", "\\n")))
        for lit in unrouted:
            print("UNROUTED %s:%d\t%s" % (lit.path, lit.line, lit.text.replace("\n", "\\n")))
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
