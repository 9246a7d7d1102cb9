/*
 * Keeps the built-in search engines in one table and turns it into the "text:template" text that
 * parseEngineList reads back into entries. The Lines table is the single source: SearchEngineList
 * joins its lines, and engineStillAnswers looks a template up in it by exact string. The window's
 * choice of entry goes through skipHeadings, so a heading is never opened as an engine.
 * searchAddress then fills a template with the keyword, choosing GBK or UTF-8 bytes from the
 * template's own charset parameter.
 */
#include "search/searchengines.h"

#include "core/gbk.h"
#include "core/text.h"

#include <QRegularExpression>
#include <QStringList>

namespace orvo::search {
namespace {

// One row of the built-in table; text and urlTemplate are UTF-8 literals, converted with fromUtf8
// wherever they are read.
struct EngineLine {
    const char *text;
    // A plain "-" marks the row as a category heading, the same test EngineEntry::isHeading makes
    // after parsing.
    const char *urlTemplate;
    // Whether the service still answered at the last review; the template is
    // kept either way, since the list's order and texts are the product's.
    bool answers;
};

// Hosts are the services' own or, where a service moved, its successor's.
constexpr EngineLine Lines[] = {
    {"---综 合-------", "-", true},
    {"综合 . Google", "https://www.google.com/search?ie=UTF-8&q=$", true},
    {"综合 . 百度", "https://www.baidu.com/baidu?tn=baidu&ie=utf-8&word=$", true},
    {"综合 . YaHoo", "https://search.yahoo.com/search/web_cn?ei=UTF-8&p=$", false},
    {"综合 . AllTheWeb", "http://www.alltheweb.com/search?cat=web&cs=utf-8&q=$", false},
    {"综合 . 中国搜索", "http://www.zhongsou.com/zspage.cgi?ie=gb2312&word=$", false},
    {"综合 . 网易", "http://so.163.com/so.php?ie=gb2312&q=$", false},
    {"---图 片-------", "-", true},
    {"图片 . 一搜", "http://image.yisou.com/search?ei=UTF-8&p=$", false},
    {"图片 . Google", "https://www.google.com/images?hl=zh-CN&ie=UTF-8&q=$", true},
    {"图片 . 百度", "https://image.baidu.com/i?tn=baiduimage&ie=utf-8&word=$", true},
    {"图片 . 网易", "http://pic.163.com/picSearch.php?ie=gb2312&q=$", false},
    {"图片 . 新浪", "http://pic.sina.com.cn/cgi-bin/retr/search?ie=gb2312&query=$", false},
    {"图片 . AllTheWeb", "http://www.alltheweb.com/search?cat=img&cs=utf-8&q=$", false},
    {"---音 乐-------", "-", true},
    {"音乐 . 中搜MP3", "http://mp3.zhongsou.com/zsmp3.cgi?ie=gb2312&word=$", false},
    {"音乐 . 一搜MP3", "http://mp3.yisou.com/search?ei=UTF-8&p=$", false},
    {"音乐 . 百度MP3", "http://mp3.baidu.com/wstsearch?ct=134217728&ie=gb2312&word=$", false},
    {"音乐 . Sougua", "http://www.sougua.com/search/search.asp?ie=gb2312&key=$", false},
    {"音乐 . 新浪", "http://music.sina.com.cn/cgi-bin/music/song.cgi?ie=gb2312&_searchkey=$", false},
    {"---新 闻-------", "-", true},
    {"新闻 . Google", "https://news.google.com/news?hl=zh-CN&ie=UTF-8&q=$", true},
    {"新闻 . 百度", "https://news.baidu.com/ns?tn=news&ie=utf-8&word=$", true},
    {"新闻 . 网易", "http://news.so.163.com/newsSearch.jsp?ie=gb2312&q=$&word=$&keyWord=$", false},
    {"新闻 . 新浪", "http://search.sina.com.cn/sinanews.exe?ie=gb2312&word=$", false},
    {"新闻 . 中国搜索", "http://news.zhongsou.com/zsnews.cgi?ie=gb2312&word=$", false},
    {"---软 件-------", "-", true},
    {"软件 . 天空软件园", "http://www.skycn.com/search.php?ie=gb2312&ss_name=$", false},
    {"软件 . 华军软件园", "http://search.newhua.com/searchfull.asp?ie=gb2312&keyword=$", false},
    {"软件 . 太平洋电脑网", "https://ks.pconline.com.cn/search.jsp?ie=gbk&keyword=$", true},
    {"软件 . 电脑之家", "http://download.pchome.net/php/search.php?ie=gb2312&searchstr=$", false},
    {"软件 . 赢政天下", "http://www.winzheng.com/Search_Soft.asp?ie=gb2312&keyword=$", false},
    {"软件 . 天天精品", "http://www.ttdown.com/Search_Soft.asp?ie=gb2312&keyword=$", false},
    {"---OICQ--------", "-", true},
    {"查看对方是否在线", "https://wpa.qq.com/pa?p=1:$:13", true},
    {"查对对方QQ资料", "http://search.tencent.com/cgi-bin/bbs/friend/user_info_show?ln=$", false},
    {"查看对方QQ相册", "http://photo.qq.com/cgi-bin/listexalbum?ownerid=$", false},
    {"直接和对方进行QQ会话", "https://wpa.qq.com/msgrd?v=3&Site=Orvo&Menu=yes&Uin=$", true},
    {"---全 部-------", "-", true},
    {"游戏搜索", "http://search.17173.com/exec/search?ie=gb2312&k=$", false},
    {"商品价格搜索", "http://price.zol.com.cn/PriceServiceX/inf/?ie=gb2312&keyword=$", false},
    {"短片视频搜索", "https://video.google.com/search?ie=UTF-8&q=$", true},
    {"单词搜索", "https://www.iciba.com/search?s=$", true},
    {"英->中搜索", "http://babelfish.altavista.com/babelfish/tr?lp=en_zh&urltext=$", false},
    {"API搜索", "http://www.vbapi.com/vbapi/detail/$.htm", false},
    {"CSDN编程资料搜索", "http://search.csdn.net/search.asp?ie=gb2312&key=$", false},
    {"MSDN编程资料搜索", "https://search.microsoft.com/search/results.aspx?View=msdn&qu=$", false},
    {"天气搜索", "https://www.wetteronline.de/cgi-bin/suchen?ORT=$", false},
    {"旅游景点搜索", "http://travel.sina.com.cn/ShareScript/Alliance/sinaDestSearch.asp?ie=gb2312&Kword=$",
     false},
    {"健康搜索", "http://search.39.net/result.aspx?ie=gb2312&words=$", false},
    {"大学搜索", "https://www.gaokao.cn/school/search", true},
    {"引经据典搜索", "http://www.chinesewords.org/search.aspx?q=$", false},
    {"邮政编码搜索", "https://www.ip138.com/codepost.jsp?ie=gb2312&postcode=$", false},
    {"身份证号搜索", "https://www.ip138.com/cnid.jsp?ie=gb2312&id=$", false},
    {"手机资料搜索", "http://product.cnmo.com/search.php?ie=gb2312&searchkeyword=$", false},
    {"手机号码归属地搜索", "http://www.imobile.com.cn/search.php?ie=gb2312&searchkeyword=$", false},
    {"文件扩展名搜索", "https://www.file-extensions.org/?extension=$", false},
    {"电子图书搜索", "http://www.ebook.com/search/ebook-search.asp?strItmName=$", false},
    {"驱动程序搜索", "http://drivers.mydrivers.com/scripts/search.dll?ie=gb2312&item=$", false},
    {"药品价格搜索", "https://www.yaozh.com/", true},
    {"股票行情搜索", "http://stock.business.sohu.com/gp/$.htm", false},
    {"电视节目搜索", "https://www.tvmao.com/", true},
    {"生活百科搜索", "http://www.shbk.net/Article/Search.asp?ie=gb2312&keyword=$&Submit=+$+", false},
    {"病毒资料搜索", "http://www.rising.com.cn/antivirus/virusdataasp/BlurSearch.asp?ie=gb2312&keyword=$",
     false},
    {"旁注网站查询", "http://www.114best.com/$", false},
    {"轮船信息查询", "https://www.ship.sh/", true},
    {"火车车次查询", "https://www.12306.cn/index/", true},
    {"航班班次查询", "https://flights.ctrip.com/", true},
    {"列车时刻表查询", "https://kyfw.12306.cn/otn/leftTicket/init", true},
    {"Office文档搜索", "https://www.baidu.com/s?ft=doc&ie=utf-8&q1=$", true},
};

// Matches an ie, cs or charset parameter whose value is gb2312, gbk or gb18030, ignoring case,
// bounded by "?" or "&" before and "&" or the end after. "...?ie=gb2312&word=$" and "...&IE=GBK"
// match; "ie=utf-8" and "ei=UTF-8" do not, and neither would "ie=gbkx".
const QRegularExpression GbkCharsetParameter(QStringLiteral("[?&](ie|cs|charset)=(gb2312|gbk|gb18030)(&|$)"),
                                             QRegularExpression::CaseInsensitiveOption);

} // namespace

// Each row becomes "text:template", with heading rows ending in ":-". Lines are joined by CR LF
// with no separator after the last, which is the exact form parseEngineList splits on.
QString SearchEngineList()
{
    QStringList lines;
    for (const EngineLine &line : Lines)
        lines << QString::fromUtf8(line.text) + u':' + QString::fromUtf8(line.urlTemplate);
    return lines.join(QStringLiteral("\r\n"));
}

// Lines are cut at their first colon only, so the colon of "https:" stays in the template. A line
// with no colon, such as an empty one, yields no entry; duplicates are kept in order.
QList<EngineEntry> parseEngineList(const QString &list)
{
    QList<EngineEntry> entries;
    for (const QString &line : list.split(QStringLiteral("\r\n"))) {
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        entries.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return entries;
}

// This is the start of skipHeadings at index 0. For the built-in list, whose first row is a
// heading, it gives 1.
int firstEngine(const QList<EngineEntry> &entries)
{
    return skipHeadings(entries, 0);
}

// The scan goes forward only. With entries [heading, engine, heading], index 0 gives 1, index 1
// gives 1, and index 2 runs past the end and gives -1. A negative index skips the loop and also
// gives -1.
int skipHeadings(const QList<EngineEntry> &entries, int index)
{
    while (index >= 0 && index < entries.size() && entries[index].isHeading())
        ++index;
    return index >= 0 && index < entries.size() ? index : -1;
}

// The comparison is exact and the first matching row wins. A template from an edited list that is
// absent from the table counts as not answering, while the heading template "-" counts as
// answering.
bool engineStillAnswers(const QString &urlTemplate)
{
    for (const EngineLine &line : Lines)
        if (QString::fromUtf8(line.urlTemplate) == urlTemplate)
            return line.answers;
    return false;
}

// The keyword is turned into bytes first and then percent-encoded with no exceptions, so only
// letters, digits and "-._~" stay as they are. In a UTF-8 template, "a&b c" becomes "a%26b%20c";
// in a GBK template, each GBK byte becomes its own %XX.
QString searchAddress(const QString &urlTemplate, const QString &keyword)
{
    const QByteArray bytes =
        GbkCharsetParameter.match(urlTemplate).hasMatch() ? gbk::encode(keyword) : keyword.toUtf8();
    return ReplaceAll(urlTemplate, QStringLiteral("$"), QString::fromLatin1(bytes.toPercentEncoding()));
}

} // namespace orvo::search
