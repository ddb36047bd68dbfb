#include "engine/richtext.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using engine::RichText::ToQtHtml;

namespace {

const char* const EMPTY_LINE = R"(<div style="-qt-paragraph-type:empty"></div>)";

TEST(RichText, ToQtHtml_ConvertsEachTagAndShowsAnythingElseAsText) {
    const struct {
        const char* markup;
        std::string html;
    } cases[] = {
        // Text and line breaks.
        {R"(a & b < c > d "e")", "a &amp; b &lt; c &gt; d &quot;e&quot;"},
        {"one\ntwo<BR>three", "one<br>two<br>three"},
        {"a < b <b>c</b> x<", "a &lt; b <b>c</b> x&lt;"},
        // Styles, any case.
        {"<b>b</b><I>i</i><u>u</U><s>s</s>", "<b>b</b><i>i</i><u>u</u><s>s</s>"},
        // Alignment: one block each; text after one goes into a block of its own, and a line break
        // next to a block boundary is that boundary.
        {"<align=center>c</align>", R"(<div align="center">c</div>)"},
        {R"(<ALIGN="right">r</align><align=Justified>j</align>)",
         R"(<div align="right">r</div><div align="justify">j</div>)"},
        {"<align=center>Title</align>\nBody", R"(<div align="center">Title</div><div>Body</div>)"},
        {"Q\n<align=right>A</align>", R"(Q<div align="right">A</div>)"},
        {"<align=center>T</align>\n\nBody\n", R"(<div align="center">T</div><div><br>Body<br></div>)"},
        {"<align=center>a</align>\n\n<align=right>b</align>\n",
         std::string(R"(<div align="center">a</div>)") + EMPTY_LINE + R"(<div align="right">b</div>)" +
             EMPTY_LINE},
        {"\n<align=left>a", std::string(EMPTY_LINE) + R"(<div align="left">a</div>)"},
        {"<align=center>a<align=right>b</align>c</align>",
         R"(<div align="center">a</div><div align="right">b</div><div align="center">c</div>)"},
        {"<b>a<align=center>b</align>c</b>",
         R"(<b>a</b><div align="center"><b>b</b></div><div><b>c</b></div>)"},
        // Sizes against the base of 20px, each on its own rather than on the enclosing one.
        {"<size=12>a</size>", R"(<span style="font-size:12px">a</span>)"},
        {R"(<size="80%">a</size><size=+4>b</size><size=-5>c</size><size=1.5EM>d</size><size=-30>e</size>)",
         R"(<span style="font-size:16px">a</span><span style="font-size:24px">b</span>)"
         R"(<span style="font-size:15px">c</span><span style="font-size:30px">d</span>)"
         R"(<span style="font-size:1px">e</span>)"},
        {"<size=50%>a<size=+4>b</size>c</size>",
         R"(<span style="font-size:10px">a<span style="font-size:24px">b</span>c</span>)"},
        // Colours, opaque as #rrggbb, translucent as Qt's #aarrggbb.
        {R"(<color=#f80>a</color><color="#CFCFCF">b</color><color=#11223380>c</color>)",
         R"(<span style="color:#ff8800">a</span><span style="color:#cfcfcf">b</span>)"
         R"(<span style="color:#80112233">c</span>)"},
        {R"(<color=Red>a</color><color="purple">b</color><#00ff00>c</color><#ABC>d</color>)",
         R"(<span style="color:#ff0000">a</span><span style="color:#a020f0">b</span>)"
         R"(<span style="color:#00ff00">c</span><span style="color:#aabbcc">d</span>)"},
        // Links, the id escaped; a quoted value may hold '>'.
        {R"(<link="id&1">go</link> <link=shop>buy</LINK>)",
         R"(<a href="id&amp;1">go</a> <a href="shop">buy</a>)"},
        {R"(<link="a>b">x</link>)", R"(<a href="a&gt;b">x</a>)"},
        // Crossed tags close the inner ones and reopen them; tags left open close at the end.
        {"<b>a<i>b</b>c</i>", "<b>a<i>b</i></b><i>c</i>"},
        {"<size=10><color=red>a</size>b",
         R"(<span style="font-size:10px"><span style="color:#ff0000">a</span></span>)"
         R"(<span style="color:#ff0000">b</span>)"},
        {"<b>a<link=x>b", R"(<b>a<a href="x">b</a></b>)"},
        // Unknown tags and bad values are text; closing tags with nothing open are dropped.
        {"<foo>x</foo><size=abc><size><color=#12><color=pink><align=middle><b=1><link=>",
         "&lt;foo&gt;x&lt;/foo&gt;&lt;size=abc&gt;&lt;size&gt;&lt;color=#12&gt;&lt;color=pink&gt;"
         "&lt;align=middle&gt;&lt;b=1&gt;&lt;link=&gt;"},
        {"<size=1px><color=#12345g><#1234><b ><2 and 3>",
         "&lt;size=1px&gt;&lt;color=#12345g&gt;&lt;#1234&gt;"
         "&lt;b &gt;&lt;2 and 3&gt;"},
        {"a</b></color></align></link>b</br>", "ab&lt;/br&gt;"},
        {"<b></b><align=center></align>x", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToQtHtml(QString::fromUtf8(c.markup), 20).toStdString(), c.html) << c.markup;
    }
}

struct Fragment {
    QTextBlock block;
    QTextCharFormat format;
};

Fragment FindFragment(const QTextDocument& document, const QString& text) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text() == text) return {block, it.fragment().charFormat()};
        }
    }
    ADD_FAILURE() << "no fragment " << text.toStdString();
    return {};
}

// Qt marks left and right from HTML as absolute, not mirrored in right-to-left text.
Qt::Alignment HorizontalAlignment(const QTextBlock& block) {
    return block.blockFormat().alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;
}

TEST(RichText, ToQtHtml_RendersInQtAsTheMarkupSays) {
    const QString body =
        "<align=left>Q: question</align>\n<size=80%><color=#CFCFCF>A: answer</color></size>\n"
        "<align=right><link=\"more\"><#FFFFFF80>More</color></link></align>";
    QTextDocument document;
    document.setHtml(ToQtHtml(body, 13));

    // One block per line: no blank line where a block boundary meets a line break.
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) lines << block.text();
    EXPECT_EQ(lines.join('|').toStdString(), "Q: question|A: answer|More");

    const Fragment question = FindFragment(document, "Q: question");
    EXPECT_EQ(HorizontalAlignment(question.block), Qt::AlignLeft);
    EXPECT_FALSE(question.format.hasProperty(QTextFormat::FontPixelSize));
    EXPECT_FALSE(question.format.hasProperty(QTextFormat::ForegroundBrush));

    const Fragment answer = FindFragment(document, "A: answer");
    // The text after an aligned block keeps the default alignment of the item showing it.
    EXPECT_FALSE(answer.block.blockFormat().hasProperty(QTextFormat::BlockAlignment));
    EXPECT_EQ(answer.format.font().pixelSize(), 10);  // 80% of 13
    EXPECT_EQ(answer.format.foreground().color(), QColor(0xCF, 0xCF, 0xCF));

    const Fragment more = FindFragment(document, "More");
    EXPECT_EQ(HorizontalAlignment(more.block), Qt::AlignRight);
    EXPECT_EQ(more.format.anchorHref().toStdString(), "more");
    EXPECT_EQ(more.format.foreground().color(), QColor(0xFF, 0xFF, 0xFF, 0x80));
}

}  // namespace
