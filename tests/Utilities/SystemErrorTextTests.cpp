#include "Utilities/SystemErrorText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

// Tests run under C.UTF-8, where the C library's texts are English: none of
// them may reach the user.
TEST(SystemErrorText, EveryErrorNumberReadsInChinese)
{
    for (int code = 0; code < 256; ++code) {
        const QString text = SystemErrorText::of(code);
        EXPECT_FALSE(text.isEmpty()) << code;
        EXPECT_FALSE(std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter() && c.unicode() < 0x80; }))
            << code << " " << text.toStdString();
    }
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {EACCES, "没有权限"},
        {ENOSPC, "磁盘空间不足"},
        {EROFS, "磁盘是只读的"},
        {ENAMETOOLONG, "名称太长"},
        {EWOULDBLOCK, "暂时无法完成，请稍后再试"},
        {ENOTSUP, "这个磁盘不支持此操作"},
        {4000, "系统错误（错误码 4000）"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemErrorText::of(c.code), QString::fromUtf8(c.text)) << c.code;
}
