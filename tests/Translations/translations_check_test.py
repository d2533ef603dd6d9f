#!/usr/bin/env python3
"""The catalog check on a small tree: each fault it exists for is reported,
and a whole tree passes."""
import contextlib
import io
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts")

SOURCE = r'''
void f(bool flag, int n)
{
    label->setText(Localization::text("好"));
    status(Localization::format("已选 %lld 项", n));
    title(Localization::text(flag ? "显示侧栏" : "隐藏侧栏"));
    static const char* kinds[] = {TEXT_NOOP("桌面"), TEXT_NOOP("下载")};
    qCWarning(lc).noquote()
        << QStringLiteral("a line of the log: ") + name;
    folder(Localization::text("图片", "folder"));
    ask(Localization::format("要从相册“%@”移除“%@”吗？", album, photo));
    // 注释里的话
    note->setText(QStringLiteral("漏掉的话"));
}
'''

DESKTOP = "[Desktop Entry]\nName=Lumvex\nGenericName=Image Viewer\nGenericName[zh_CN]=看图软件\n"

ORDER_ROWS = '''const Row kRows[] = {
    {"要从相册“%@”移除“%@”吗？", "BA", "AB"},
};
'''

GOOD = {
    "en": {"好": ["OK"], "已选 %lld 项": ["%lld item selected", "%lld items selected"], "显示侧栏": ["Show sidebar"],
           "隐藏侧栏": ["Hide sidebar"], "桌面": ["Desktop"], "下载": ["Downloads"], "folder\x04图片": ["Pictures"],
           "看图软件": ["Image Viewer"], "要从相册“%@”移除“%@”吗？": ['Remove "%2$@" from the album "%1$@"?']},
    "zh_Hant": {"好": ["好"], "已选 %lld 项": ["已選 %lld 項"], "显示侧栏": ["顯示側邊欄"], "隐藏侧栏": ["隱藏側邊欄"],
                "桌面": ["桌面"], "下载": ["下載"], "folder\x04图片": ["圖片"], "看图软件": ["看圖軟體"],
                "要从相册“%@”移除“%@”吗？": ["要從相簿「%1$@」移除「%2$@」嗎？"]},
}


class CatalogCheck(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        os.environ["LUMVEX_TRANSLATIONS_ROOT"] = self.root
        for folder in ("src", "data", "translations", "tests/Utilities"):
            os.makedirs(os.path.join(self.root, folder))
        self.write("src/a.cpp", SOURCE)
        self.write("translations/not-texts.txt", "# none\n")
        self.write("translations/zh_Hant-overrides.tsv", "废纸篓\t垃圾桶\n廢紙簍\t垃圾桶\n")
        self.write("translations/simplified-only.txt", "# test\n压选项\n")
        sys.path.insert(0, SCRIPT)
        import translations
        self.t = translations
        self.t.ROOT = self.root
        self.catalogs = {lang: {k: self.t.Entry(k, list(v), len(v) > 1) for k, v in entries.items()}
                         for lang, entries in GOOD.items()}
        self.write("data/lumvex.desktop.in", DESKTOP)
        self.write("tests/Utilities/PlaceholderOrderTests.cpp", ORDER_ROWS)
        self.save()
        self.write("data/lumvex.desktop.in", "\n".join(self.t.desktop_lines(self.catalogs)) + "\n")

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, relative, text):
        with open(os.path.join(self.root, relative), "w", encoding="utf-8") as f:
            f.write(text)

    def save(self):
        for lang, entries in self.catalogs.items():
            self.t.write_catalog(lang, entries)

    def problems(self):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            failed = self.t.check()
        lines = out.getvalue().splitlines()[:-1]
        self.assertEqual(failed, 1 if lines else 0)
        return lines

    def test_keys_come_from_lookups_ternaries_markers_and_the_desktop_entry(self):
        keys, unrouted = self.t.gather()
        self.assertEqual(set(keys), {"好", "已选 %lld 项", "显示侧栏", "隐藏侧栏", "桌面", "下载", "folder\x04图片", "看图软件",
                                     "要从相册“%@”移除“%@”吗？"})
        self.assertEqual([lit.text for lit in unrouted], ["漏掉的话"])

    def test_a_text_shown_without_lookup_fails_until_listed(self):
        problems = self.problems()
        self.assertEqual(len(problems), 1)
        self.assertIn("漏掉的话", problems[0])
        self.write("translations/not-texts.txt", "漏掉的话\n")
        self.assertEqual(self.problems(), [])

    def test_each_bad_entry_is_reported(self):
        self.write("translations/not-texts.txt", "漏掉的话\n")
        cases = [
            ("missing", "en", "好", None),
            ("empty", "zh_Hant", "桌面", [""]),
            ("placeholders", "en", "已选 %lld 项", ["%lld item selected", "Selected items"]),
            ("placeholders", "zh_Hant", "已选 %lld 项", ["已選 %@ 項"]),
            ("placeholders", "en", "好", ["OK %1"]),
            # Two texts swapped, or kept in order, without saying which is which.
            ("positions", "en", "要从相册“%@”移除“%@”吗？", ['Remove "%@" from the album "%@"?']),
            ("positions", "zh_Hant", "要从相册“%@”移除“%@”吗？", ["要從相簿「%@」移除「%@」嗎？"]),
            ("positions", "en", "要从相册“%@”移除“%@”吗？", ['Remove "%2$@" from "%2$@"?']),
            ("positions", "en", "要从相册“%@”移除“%@”吗？", ['Remove "%2$@" from "%@"?']),
            # A count in English needs its singular and plural.
            ("plural", "en", "已选 %lld 项", ["%lld items selected"]),
            ("plural", "en", "已选 %lld 项", ["%lld item(s) selected"]),
            ("plural", "en", "已选 %lld 项", ["%lld item selected", "%lld items selected", "%lld more"]),
            # A Simplified character in the Traditional catalog.
            ("Simplified", "zh_Hant", "桌面", ["桌面选项"]),
        ]
        for word, lang, key, forms in cases:
            with self.subTest(word=word, lang=lang, key=key):
                saved = self.catalogs[lang].get(key)
                if forms is None:
                    del self.catalogs[lang][key]
                else:
                    self.catalogs[lang][key] = self.t.Entry(key, forms, len(forms) > 1)
                self.save()
                problems = self.problems()
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(word, problems[0])
                self.assertTrue(problems[0].startswith(lang))
                self.catalogs[lang][key] = saved
                self.save()
        self.assertEqual(self.problems(), [])

    def test_half_width_punctuation_in_chinese_text_fails_where_chinese_writes_it_full_width(self):
        self.write("translations/not-texts.txt", "漏掉的话\n")
        cases = [
            # (key, Traditional form, the mark reported or None)
            ("桌面", "桌面, 下載", ","),
            ("桌面", "桌面；下載;圖片", ";"),
            ("桌面", "名稱:桌面", ":"),
            ("桌面", "桌面!", "!"),
            ("要从相册“%@”移除“%@”吗？", "要從相簿「%1$@」移除「%2$@」嗎?", "?"),
            # Numbers a value fills are words of the sentence.
            ("已选 %lld 项", "已選 %lld%, 100% 項", ","),
            ("已选 %lld 项", "已選項目:%lld", ":"),
            ("已选 %lld 项", "PNG, 已選 %lld 項", ","),
            # Half width where it is no punctuation of the sentence.
            ("桌面", "開啟設定（Ctrl+,）：語言", None),
            ("桌面", "名稱不能包含 / 或 :", None),
            ("桌面", "共 1,000 張，12:30 開始", None),
            ("桌面", "選項：\n  -h, --help     顯示說明", None),
            ("桌面", "請到 https://example.org 回報", None),
            ("桌面", "找不到顯示器（DISPLAY, WAYLAND_DISPLAY）", None),
            ("已选 %lld 项", "已選 %lld 項", None),
        ]
        for key, form, mark in cases:
            with self.subTest(form=form):
                saved = self.catalogs["zh_Hant"][key]
                self.catalogs["zh_Hant"][key] = self.t.Entry(key, [form])
                self.save()
                problems = self.problems()
                if mark is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertIn("half-width %r" % mark, problems[0])
                    self.assertTrue(problems[0].startswith("zh_Hant"))
                self.catalogs["zh_Hant"][key] = saved
                self.save()
        # English is written half width.
        self.catalogs["en"]["桌面"] = self.t.Entry("桌面", ["Desktop, again: yes?"])
        self.save()
        self.assertEqual(self.problems(), [])

    def test_a_looked_up_text_joined_to_another_piece_fails(self):
        self.write("translations/not-texts.txt", "漏掉的话\n")
        joined = [
            'void g(QString reason) { status(Localization::text("好") + reason); }\n',
            'void g(QString name) { status(name + Localization::text("好")); }\n',
            'void g(QString t) { t += Localization::format("已选 %lld 项", 2); }\n',
            'void g(QString a) { status(Localization::text(a.isEmpty() ? "显示侧栏" : "隐藏侧栏") + a); }\n',
        ]
        for source in joined:
            with self.subTest(source=source):
                self.write("src/b.cpp", source)
                problems = self.problems()
                self.assertEqual(len(problems), 1, problems)
                self.assertIn("src/b.cpp:1: a looked-up text joined", problems[0])
        # One sentence with a placeholder, and pieces kept apart in a list, pass.
        self.write("src/b.cpp", 'void g(QString r) { status(Localization::format("已选 %lld 项", 2)); '
                                'lines << Localization::text("好") << r; x = 1 + 2; }\n')
        self.assertEqual(self.problems(), [])

    def test_chinese_in_a_log_line_fails(self):
        self.write("translations/not-texts.txt", "漏掉的话\n")
        logged = [
            'void g() { qCWarning(lc).noquote()\n    << QStringLiteral("日志里的话"); }\n',
            'void g(int n) { qInfo("崩溃报告 %d", n); }\n',
            'void g() { qWarning() << Localization::text("好"); }\n',
        ]
        for source in logged:
            with self.subTest(source=source):
                self.write("src/b.cpp", source)
                problems = self.problems()
                self.assertEqual(len(problems), 1, problems)
                self.assertIn("src/b.cpp:", problems[0])
                self.assertIn("Chinese in a log line", problems[0])
        # English, and a shown sentence said through inEnglish, pass.
        self.write("src/b.cpp", 'void g() { qWarning() << QStringLiteral("a line") << '
                                'Localization::inEnglish(say); label(Localization::text("好")); }\n')
        self.assertEqual(self.problems(), [])

    def test_a_key_with_two_values_of_a_kind_needs_a_row_in_the_rendering_test(self):
        self.write("translations/not-texts.txt", "漏掉的话\n")
        cases = [
            ("no row", "const Row kRows[] = {\n};\n", ["no row asserting where each lands", "要从相册“%@”移除“%@”吗？"]),
            ("a row for a key no code looks up", ORDER_ROWS.replace("};", '    {"%@ 和 %@", "AB", "AB"},\n};'),
             ["a row for a key no code looks up", "%@ 和 %@"]),
        ]
        for name, rows, words in cases:
            with self.subTest(name=name):
                self.write("tests/Utilities/PlaceholderOrderTests.cpp", rows)
                problems = self.problems()
                self.assertEqual(len(problems), 1, problems)
                for word in words:
                    self.assertIn(word, problems[0])
        # A key with one value of each kind needs none.
        self.write("tests/Utilities/PlaceholderOrderTests.cpp", ORDER_ROWS)
        self.write("src/b.cpp", 'void g() { Localization::format("已选 %lld 项，共 %@", 2, t); }\n')
        self.catalogs["en"]["已选 %lld 项，共 %@"] = self.t.Entry("已选 %lld 项，共 %@", ["%lld of %@", "%lld of %@"], True)
        self.catalogs["zh_Hant"]["已选 %lld 项，共 %@"] = self.t.Entry("已选 %lld 项，共 %@", ["已選 %lld 項，共 %@"])
        self.save()
        self.assertEqual(self.problems(), [])

    def test_an_english_word_left_in_a_traditional_text_fails_where_the_catalog_translates_it(self):
        self.write("translations/not-texts.txt", "漏掉的话\n")
        self.write("src/c.cpp", 'void g() { Localization::text("伽马"); Localization::text("色相"); '
                                'Localization::text("调整：色相、伽马"); Localization::text("伽马值"); '
                                'Localization::text("用 Gamma 曲线"); Localization::text("格式"); }\n')
        entries = {
            "伽马": ("Gamma", "伽瑪"), "色相": ("Hue", "色相"), "调整：色相、伽马": ("Adjust: hue, gamma", "調整：色相、伽瑪"),
            "伽马值": ("Gamma value", "伽瑪值"), "用 Gamma 曲线": ("With a gamma curve", "用 Gamma 曲線"),
            "格式": ("Format", "格式"),
        }
        for key, (en, hant) in entries.items():
            self.catalogs["en"][key] = self.t.Entry(key, [en])
            self.catalogs["zh_Hant"][key] = self.t.Entry(key, [hant])
        self.save()
        self.assertEqual(self.problems(), [])
        cases = [
            # (key, Traditional form, the word reported or None)
            ("伽马", "Gamma", "Gamma"),
            ("调整：色相、伽马", "調整：色相、Gamma", "Gamma"),
            ("调整：色相、伽马", "調整：Hue、伽瑪", "Hue"),
            ("伽马值", "gamma 值", "gamma"),
            # A word the Simplified key writes in Latin itself stays.
            ("用 Gamma 曲线", "用 Gamma 曲線", None),
            # Part of a longer Latin word, a placeholder, or a word no entry
            # says alone is no English left over.
            ("伽马值", "Gammas 值", None),
            ("格式", "HEIC 格式", None),
        ]
        for key, form, word in cases:
            with self.subTest(form=form):
                saved = self.catalogs["zh_Hant"][key]
                self.catalogs["zh_Hant"][key] = self.t.Entry(key, [form])
                self.save()
                problems = self.problems()
                self.catalogs["zh_Hant"][key] = saved
                self.save()
                if word is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertTrue(problems[0].startswith("zh_Hant: English word %r" % word), problems[0])
                    # It names the key that translates the word.
                    self.assertIn("translates %r" % ("伽马" if word.lower() == "gamma" else "色相"), problems[0])
        # A name listed in translations/latin-names.txt may stay in any case.
        self.catalogs["en"]["格式"] = self.t.Entry("格式", ["JPEG"])
        self.catalogs["zh_Hant"]["伽马值"] = self.t.Entry("伽马值", ["伽瑪值（JPEG）"])
        self.save()
        self.assertEqual(len(self.problems()), 1)
        self.write("translations/latin-names.txt", "# names\njpeg\n")
        self.assertEqual(self.problems(), [])

    def test_the_style_guides_rules_fail_where_a_script_can_see_them(self):
        self.write("translations/not-texts.txt", "漏掉的话\n")
        self.write("src/c.cpp", 'void g() { box->addItem(Localization::text("每次询问"), -1); '
                                'box->addItem(title(mode)); Localization::text("保留完整画面"); '
                                'Localization::text("保留完整画面", "choice"); Localization::text("不调整"); '
                                'Localization::text("排序顺序"); Localization::text("按顺序排列"); '
                                'Localization::text("可能已被移走"); }\n')
        self.write("translations/drop-down-choices.txt", "# listed\n不调整\n")
        self.write("translations/zh_Hant-terms.tsv", "# terms\norder\t順序\n")
        entries = {
            "每次询问": ("Ask every time", "每次詢問"), "保留完整画面": ("Keep Whole Image", "保留完整畫面"),
            "choice\x04保留完整画面": ("Keep whole image", "保留完整畫面"), "不调整": ("Don't resize", "不調整"),
            "排序顺序": ("Order", "順序"), "按顺序排列": ("Arrange in order", "依順序排列"),
            "可能已被移走": ("It might have been moved", "可能已被移走"),
        }
        for key, (en, hant) in entries.items():
            self.catalogs["en"][key] = self.t.Entry(key, [en])
            self.catalogs["zh_Hant"][key] = self.t.Entry(key, [hant])
        self.save()
        # A button keeps its title case beside the same words as a choice.
        self.assertEqual(self.problems(), [])
        cases = [
            # (lang, key, form, what the one problem says)
            ("en", "可能已被移走", "It may have been moved", '"may"'),
            ("en", "可能已被移走", "May have been moved", '"may"'),
            # A choice, however the code hands it to the drop-down.
            ("en", "每次询问", "Ask Every Time", "Every, Time"),
            ("en", "choice\x04保留完整画面", "Keep Whole Image", "Whole, Image"),
            ("en", "不调整", "Don't Resize", "Resize"),
            # One word for one term: alone, or inside a sentence.
            ("zh_Hant", "排序顺序", "排序順序", "'順序' alone"),
            ("zh_Hant", "排序顺序", "順序…", None),
            ("zh_Hant", "按顺序排列", "依次序排列", "write '順序'"),
            # Names keep their capitals in a choice; "mayor" is no "may".
            ("en", "不调整", "Keep as in Lumvex and the Trash, HEIC", None),
            ("en", "可能已被移走", "The mayor moved it", None),
        ]
        for lang, key, form, said in cases:
            with self.subTest(form=form):
                saved = self.catalogs[lang][key]
                self.catalogs[lang][key] = self.t.Entry(key, [form])
                self.save()
                problems = self.problems()
                self.catalogs[lang][key] = saved
                self.save()
                if said is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertTrue(problems[0].startswith(lang), problems[0])
                    self.assertIn(said, problems[0])
        # A listed choice that no code looks up is reported.
        self.write("translations/drop-down-choices.txt", "不调整\n已删除的选项\n")
        problems = self.problems()
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("a choice no code looks up: '已删除的选项'", problems[0])

    def test_contractions_reasons_units_and_coordinates_are_written_as_the_guide_says(self):
        self.write("translations/not-texts.txt", "漏掉的话\n")
        self.write("src/c.cpp", 'void g() { Localization::text("照片没有删除"); '
                                'Localization::text("已存在同名项目“%@”", "reason"); '
                                'Localization::format("重命名失败：%@", r); Localization::format("音频 %lld kbps", n); '
                                'Localization::format("位于 %@, %@", x, y); Localization::format("%@、%@", a, b); }\n')
        self.write("tests/Utilities/PlaceholderOrderTests.cpp", ORDER_ROWS.replace(
            "};", '    {"位于 %@, %@", "AB", "AB"},\n    {"%@、%@", "AB", "AB"},\n};'))
        nbsp = "\u00a0"
        entries = {
            "照片没有删除": ("Its photos weren't deleted", "照片沒有刪除"),
            "reason\x04已存在同名项目“%@”": ('an item named "%@" already exists', "已存在同名項目「%@」"),
            "重命名失败：%@": ("Couldn't rename: %@", "無法重新命名：%@"),
            "音频 %lld kbps": (["Audio %lld" + nbsp + "kbps", "Audio %lld" + nbsp + "kbps"], "音訊 %lld" + nbsp + "kbps"),
            "位于 %@, %@": ("At %1$@, %2$@", "位於 %1$@，%2$@"),
            "%@、%@": ("%1$@, %2$@", "%1$@、%2$@"),
        }
        for key, (en, hant) in entries.items():
            en = en if isinstance(en, list) else [en]
            self.catalogs["en"][key] = self.t.Entry(key, en, len(en) > 1)
            self.catalogs["zh_Hant"][key] = self.t.Entry(key, [hant])
        self.save()
        self.assertEqual(self.problems(), [])
        cases = [
            # (lang, key, forms, what the one problem says)
            ("en", "照片没有删除", ["Its photos were not deleted"], "'were not'"),
            ("en", "照片没有删除", ["They cannot be deleted"], "'cannot'"),
            ("en", "照片没有删除", ["Its photos Are Not deleted"], "'Are Not'"),
            ("en", "reason\x04已存在同名项目“%@”", ['An item named "%@" already exists'], "lower case"),
            ("en", "reason\x04已存在同名项目“%@”", ['"An item named %@ exists'], "lower case"),
            ("en", "音频 %lld kbps", ["Audio %lld kbps", "Audio %lld" + nbsp + "kbps"], "'%lld kbps'"),
            ("en", "音频 %lld kbps", ["Audio 128 kbps at %lld", "Audio at %lld"], "'128 kbps'"),
            ("zh_Hant", "音频 %lld kbps", ["音訊 %lld kbps"], "'%lld kbps'"),
            ("zh_Hant", "位于 %@, %@", ["位於 %1$@、%2$@"], "'%1$@、%2$@'"),
            # Not faults: a word that only holds "not", a name's capital
            # after the reason's start, a unit standing alone, a list.
            ("en", "照片没有删除", ["Its photos are noted; nothing is knotted"], None),
            ("en", "reason\x04已存在同名项目“%@”", ['"%@" already exists in Lumvex'], None),
            ("en", "音频 %lld kbps", ["Audio in kbps: %lld", "Audio in kbps: %lld"], None),
            ("en", "音频 %lld kbps", ["Audio %lld kbits", "Audio %lld kbits"], None),
            ("zh_Hant", "%@、%@", ["%1$@、%2$@"], None),
        ]
        for lang, key, forms, said in cases:
            with self.subTest(lang=lang, forms=forms):
                saved = self.catalogs[lang][key]
                self.catalogs[lang][key] = self.t.Entry(key, forms, len(forms) > 1)
                self.save()
                problems = self.problems()
                self.catalogs[lang][key] = saved
                self.save()
                if said is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertTrue(problems[0].startswith(lang), problems[0])
                    self.assertIn(said, problems[0])

    def test_a_desktop_entry_out_of_step_fails(self):
        self.write("translations/not-texts.txt", "漏掉的话\n")
        self.write("data/lumvex.desktop.in", DESKTOP)
        problems = self.problems()
        self.assertEqual(len(problems), 1)
        self.assertIn("desktop", problems[0])

    def test_update_keeps_translations_drafts_new_keys_and_lists_what_is_missing(self):
        self.write("src/b.cpp", 'void g() { Localization::text("移到废纸篓"); Localization::format("%@ → %@", a, b); '
                                'Localization::format("要放入的：%@", a); }\n')
        # A fix whose Simplified and Traditional sides read alike is applied
        # before OpenCC, which must not rewrite its Taiwan words (項目 → 專案).
        self.write("translations/zh_Hant-overrides.tsv", "废纸篓\t垃圾桶\n廢紙簍\t垃圾桶\n要放入的：\t要放入的項目：\n")
        del self.catalogs["en"]["桌面"]
        self.save()
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            self.t.update()
        en = self.t.read_catalog("en")
        hant = self.t.read_catalog("zh_Hant")
        self.assertEqual(en["已选 %lld 项"].forms, ["%lld item selected", "%lld items selected"])
        self.assertEqual(hant["好"].forms, ["好"])
        self.assertEqual(hant["移到废纸篓"].forms, ["移到垃圾桶"])
        self.assertEqual(hant["要放入的：%@"].forms, ["要放入的項目：%@"])
        # A draft keeping the key's order of two texts says so.
        self.assertEqual(hant["%@ → %@"].forms, ["%1$@ → %2$@"])
        self.assertTrue(en["移到废纸篓"].empty())
        self.assertIn("en untranslated: 移到废纸篓", out.getvalue())
        self.assertIn("en untranslated: 桌面", out.getvalue())
        self.assertEqual(self.t.read_catalog("en")["folder\x04图片"].forms, ["Pictures"])


if __name__ == "__main__":
    unittest.main()
