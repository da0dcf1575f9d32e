#!/usr/bin/env python3
"""The sample site's demo board: the forum a newcomer sees with `make run` and `make demo`.

Writes, from the threads listed below, the board's topic-list pages, every page of every thread
(and the first thread's only-author view) and a member page for every author, as the site
serves them (GBK), under sample-site/pages/bbs.example.com/. A list row's title, author, date
and counts are those of its thread's pages, and every link on these pages is one of them, so
everything a reader can follow answers. Run it from the repository root after editing a
thread, and commit the pages with it:

    python3 sample-site/demo/generate.py
"""
import os
from html import escape

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pages", "bbs.example.com")
SITE = "http://bbs.example.com"
ROWS_PER_LIST_PAGE = 5
REPLIES_PER_PAGE = 4
# The thread whose replies need a verification code (the member endpoints' kSampleCodeSubjectId).
CODE_THREAD = 10110007

MEMBERS = {
    601: "山间小路", 602: "小溪流", 603: "老王头", 604: "爱摄影的猫", 605: "路过的风",
    606: "煮饭阿姨", 607: "夜跑的人", 608: "书虫", 609: "老司机", 610: "猫奴一号",
}

# Each thread: id, title, starter, date, views, the starter's text, then its replies
# (member, date, text); a thread shows REPLIES_PER_PAGE replies per page.
THREADS = [
    (10110001, "周末去哪儿爬山？求推荐路线", 601, "2026-11-28 18:02", 342,
     ["上周末去了一趟北山，风景很好。", "西线人少，东线台阶多，各有各的好。大家还有什么推荐？"],
     [(602, "2026-11-28 18:30", "北山的秋天最好看，推荐走西线。"),
      (603, "2026-11-28 19:05", "同意楼上，西线人少。"),
      (604, "2026-11-29 08:11", "山顶日出值得早起，记得带件外套。"),
      (605, "2026-11-29 09:40", "东线的台阶对膝盖不太友好。"),
      (606, "2026-11-29 12:20", "带点吃的上去，山上的小卖部很贵。"),
      (607, "2026-11-30 07:15", "我一般早上六点出发，九点就能到顶。"),
      (608, "2026-11-30 21:48", "有没有适合带小孩的路线？"),
      (601, "2026-11-30 22:05", "带小孩的话走南坡，有缆车。"),
      (609, "2026-12-01 08:30", "开车去的话停车场在西门。")]),
    (10110002, "家常红烧肉怎么做才不腻", 606, "2026-11-30 11:20", 128,
     ["试了好几次都偏腻，求大家的窍门。"],
     [(603, "2026-11-30 12:02", "先焯水，再把五花肉煸出油。"),
      (610, "2026-11-30 13:45", "加几块山楂，解腻效果很好。"),
      (606, "2026-11-30 18:10", "今天试了山楂，果然好多了，谢谢！")]),
    (10110003, "晚上跑步戴什么耳机好", 607, "2026-12-01 21:30", 96,
     ["跑步时耳机总掉，有没有推荐的？"],
     [(605, "2026-12-01 22:00", "挂耳式的不容易掉。"),
      (602, "2026-12-02 07:12", "夜跑注意安全，音量别开太大。")]),
    (10110004, "最近在读的一本书", 608, "2026-12-02 09:05", 75,
     ["在读一本讲城市历史的书，每章一座城，很好读。"],
     [(601, "2026-12-02 10:30", "求书名！")]),
    (10110005, "第一次养猫要准备什么", 610, "2026-12-02 20:16", 210,
     ["下周接一只小猫回家，第一次养，有点慌。"],
     [(604, "2026-12-02 20:40", "猫砂盆、猫粮、水碗，先这三样。"),
      (609, "2026-12-02 21:05", "记得带去打疫苗。"),
      (606, "2026-12-03 08:00", "家里的电线收一收，小猫爱咬。"),
      (610, "2026-12-03 09:30", "都记下了，谢谢大家。")]),
    (10110006, "老车换新车，大家怎么选", 609, "2026-12-03 14:00", 58,
     ["开了十年的车准备换了，预算不高，大家怎么选的？"],
     [(607, "2026-12-03 15:10", "先定用途，上下班还是常跑长途。")]),
    (10110007, "欢迎新朋友，来这里打个招呼", 602, "2026-12-04 10:00", 31,
     ["新来的朋友在这里打个招呼吧。"],
     []),
]


def member_link(member):
    return f'{SITE}/space/{member}'


def write(path, text):
    path = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.encode("gbk"))


def pages_of(replies):
    return max(1, (len(replies) + REPLIES_PER_PAGE - 1) // REPLIES_PER_PAGE)


def reply_items(replies, floors, first_id):
    items = []
    for n, ((member, date, text), floor) in enumerate(zip(replies, floors)):
        name = MEMBERS[member]
        items.append(f"""        <li class="clearfix mt20 pb20" id="reply-{first_id + n}">
          <div class="inner clearfix">
            <div class="fl">
              <a href="{member_link(member)}" username="{escape(name)}" class="avatar"></a>
              <p><a href="{member_link(member)}">{escape(name)}</a></p>
            </div>
            <div class="fr time c999">{date}</div>
            <span class="floor">{floor}楼</span>
            <div class="inner-txt"><p>{escape(text)}</p></div>
          </div>
        </li>
""")
    return "".join(items)


def thread_page(thread, page, replies, floors, only_author=False):
    tid, title, starter, date, views, body, all_replies = thread
    total = 1 if only_author else pages_of(all_replies)
    pager = "".join(
        f'          <a class="m-page-i{" on" if p == page else ""}" href="/{tid}_{p}.html">{p}</a>\n'
        for p in range(1, total + 1))
    starter_block = ""
    if page == 1:
        text = "".join(f"<p>{escape(line)}</p>" for line in body)
        starter_block = f"""    <div class="r-tabArea clearfix">
      <div class="tabArea-name fl">
        <div class="c666"><p><a href="{member_link(starter)}" target="_blank">{escape(MEMBERS[starter])}</a></p></div>
      </div>
    </div>
    <div class="article-cont">{text}</div>
    <div class="article-bottom clearfix">
      <div class="fl">来自：示例论坛</div>
      <div class="fr">发表时间：<span>{date}</span></div>
    </div>
"""
    suffix = "" if page == 1 else f" - 第{page}页"
    first = (page - 1) * REPLIES_PER_PAGE
    # The thread whose replies need a verification code says so on its reply button.
    code_mark = ' needcap="need"' if tid == CODE_THREAD else ""
    return f"""<!DOCTYPE html>
<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=gbk">
<title>{escape(title)}{suffix} - 示例论坛</title>
</head>
<body>
<div class="header"><a href="/">示例论坛</a></div>
<div class="readMain w980 clearfix">
  <div class="titArea clearfix">
    <h1 class="subTitle">{escape(title)}</h1>
  </div>
  <div class="article r-bac clearfix">
    <div class="article-top clearfix">
      <span class="c999 mr10">阅读：{views}</span>
      <span class="c999 mr10">回复：{len(all_replies)}</span>
      <div class="r-page fr">
        <div class="m-page">
{pager}        </div>
      </div>
    </div>
{starter_block}  </div>
  <div class="reply-listOut">
    <div class="reply-list">
      <ul>
{reply_items(replies, floors, tid % 10000 * 100 + first + 1)}      </ul>
    </div>
  </div>
  <div class="postReply">
    <input type="hidden" class="subjectId" value="{tid}">
    <div class="postReply-bottom"><button type="button" class="btn" currformid="form_{tid}" fmtoken="tok-{tid}"{code_mark}>回复</button></div>
  </div>
</div>
</body>
</html>
"""


def list_row(thread):
    tid, title, starter, date, views, _, replies = thread
    return f"""  <li class="clearfix">
    <div class="title"><a href="/{tid}.html" target="_blank">{escape(title)}</a></div>
    <div class="info clearfix">
      <div class="info-l fl">
        <div class="uname fl"><a href="{member_link(starter)}" target="_blank">{escape(MEMBERS[starter])}</a></div>
        <div class="time fl">发表于 {date}:00</div>
      </div>
      <div class="info-r fr">
        <div class="view fl"><i class="icon"></i><span class="c999">{views}</span></div>
        <div class="com fl"><i class="icon"></i><span class="c999">{len(replies)}</span></div>
      </div>
    </div>
  </li>
"""


def member_page(member):
    name = escape(MEMBERS[member])
    started = [t for t in THREADS if t[2] == member]
    links = "".join(f'    <li><a href="/{t[0]}.html">{escape(t[1])}</a></li>\n' for t in started)
    return f"""<!DOCTYPE html>
<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=gbk">
<title>{name}的空间 - 示例论坛</title>
</head>
<body>
<div class="header"><a href="/">示例论坛</a></div>
<h1>{name}</h1>
<ul class="subjects">
{links}</ul>
</body>
</html>
"""


def main():
    for thread in THREADS:
        tid, replies = thread[0], thread[6]
        for page in range(1, pages_of(replies) + 1):
            first = (page - 1) * REPLIES_PER_PAGE
            shown = replies[first:first + REPLIES_PER_PAGE]
            floors = range(first + 2, first + 2 + len(shown))
            write(f"{tid}_{page}.html", thread_page(thread, page, shown, floors))
    first = THREADS[0]
    own = [(r, n + 2) for n, r in enumerate(first[6]) if r[0] == first[2]]
    write(f"{first[0]}_only_1.html", thread_page(
        first, 1, [r for r, _ in own], [floor for _, floor in own], only_author=True))
    for n in range(0, len(THREADS), ROWS_PER_LIST_PAGE):
        rows = "".join(list_row(t) for t in THREADS[n:n + ROWS_PER_LIST_PAGE])
        write(f"ajax/page/demo/subList-{n // ROWS_PER_LIST_PAGE + 1}.html",
              f'<ul class="list-ul">\n{rows}</ul>\n')
    for member in MEMBERS:
        write(f"space/{member}", member_page(member))


if __name__ == "__main__":
    main()
