#!/usr/bin/env python3
"""Writes the workbooks of the export tests as flat OpenDocument files and has LibreOffice save
them as .xlsx and .xls. Run from this folder; the tests use only the saved workbooks."""
import os
import subprocess
import sys
from xml.sax.saxutils import escape

COLS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def cell_xml(value):
    if value is None:
        return '<table:table-cell/>'
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return ('<table:table-cell office:value-type="float" office:value="%r"><text:p>%s</text:p>'
                '</table:table-cell>' % (value, value))
    paras = ''.join('<text:p>%s</text:p>' % escape(line) for line in str(value).split('\n'))
    return '<table:table-cell office:value-type="string">%s</table:table-cell>' % paras


def sheet_xml(name, rows, merges=(), hidden_columns=(), hidden_rows=(), widths=None):
    """rows: list of dicts {letter: value}, row 1 first; merges: (row, first letter, last letter[, row count])."""
    width = max([COLS.index(k) + 1 for r in rows for k in r] + [COLS.index(m[2]) + 1 for m in merges] + [1])
    out = ['<table:table table:name="%s">' % escape(name)]
    for c in range(width):
        vis = ' table:visibility="collapse"' if COLS[c] in hidden_columns else ''
        style = ' table:style-name="co%s"' % COLS[c] if widths and COLS[c] in widths else ''
        out.append('<table:table-column%s%s/>' % (style, vis))
    span = {}
    covered = set()
    for m in merges:
        r, first, last = m[0], COLS.index(m[1]), COLS.index(m[2])
        height = m[3] if len(m) > 3 else 1
        span[(r, first)] = (last - first + 1, height)
        for rr in range(r, r + height):
            for cc in range(first, last + 1):
                if (rr, cc) != (r, first):
                    covered.add((rr, cc))
    for i, row in enumerate(rows, start=1):
        vis = ' table:visibility="collapse"' if i in hidden_rows else ''
        out.append('<table:table-row%s>' % vis)
        for c in range(width):
            if (i, c) in covered:
                out.append('<table:covered-table-cell/>')
                continue
            cx = cell_xml(row.get(COLS[c]))
            if (i, c) in span:
                n, h = span[(i, c)]
                cx = cx.replace('<table:table-cell', '<table:table-cell table:number-columns-spanned="%d" '
                                'table:number-rows-spanned="%d"' % (n, h), 1)
            out.append(cx)
        out.append('</table:table-row>')
    out.append('</table:table>')
    return ''.join(out)


def write_workbook(base, sheets, styles=''):
    body = ''.join(sheet_xml(**s) for s in sheets)
    doc = ('<?xml version="1.0" encoding="UTF-8"?>'
           '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
           'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
           'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
           'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
           'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
           'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
           '<office:automatic-styles>%s</office:automatic-styles>'
           '<office:body><office:spreadsheet>%s</office:spreadsheet></office:body></office:document>' % (styles, body))
    fods = base + '.fods'
    with open(fods, 'w', encoding='utf-8') as f:
        f.write(doc)
    for target, ext in (('xlsx', 'xlsx'), ('xls:MS Excel 97', 'xls')):
        subprocess.run(['soffice', '--headless', '--convert-to', target, '--outdir', '.', fods],
                       check=True, stdout=subprocess.DEVNULL)
    os.remove(fods)


def row(**cells):
    return dict(cells)


DITTO = '- \u201c -'

# Rows, chapters and positions: data type "rates" without the resource option, first data row 3.
rows_sheet = [
    row(A='Ведомость объёмов работ'),
    row(A='№', B='Обоснование', C='Ед. изм.', D='Кол.', F='Наименование'),
    row(A='1', B='01-01-001-01', C='1000 м3', D='12,5\n(по проекту)', F='Разработка грунта', G='экскаватором',
        I=1234.5, J=100, K=200, L=30, M=0, N='2,5', Q='котлован'),
    row(),
    row(R='заметка вне столбцов'),
    row(A='  Раздел 2. Кровля'),
    row(A='Подраздел 1'),
    row(A='Подраздел 2'),
    row(F='примечание к разделу'),
    row(A='частично', D='5', F='Частично объединённая строка'),
    row(A='2', B='02-01-001-01', C='м2', D='100', F='Устройство', G='кровли', I='10,5', J='2', N='0', O='1,5'),
    row(A='3', B=DITTO, C='м2', D='50', F='Ремонт кровли', I='7'),
    row(A='4', B=DITTO, C='м2', D='25', F='Окраска'),
    row(A='Раздел 3. Фундаменты'),
    row(A='Заголовок внутри раздела'),
    row(A='5', B=DITTO, C='шт', D='1', F='Позиция после заголовка'),
    row(A=6, B='03-01-001-01', C='м3', D=12.5, F='Монтаж\nконструкций', G='сборных', I=99.99, K='1 234,5',
        O='нет числа', Q='первая строка\nвторая строка'),
    row(A='7', C='чел.-ч', F='Затраты труда рабочих', P=3),
]
# Column R holds a note, so the used range ends in R and full-width merges span A to R.
rows_merges = [(1, 'A', 'R'), (7, 'A', 'R'), (10, 'A', 'C'), (14, 'A', 'R'), (15, 'A', 'R')]

# Resource lines of rates: the resource option on, every column mapped.
resource_sheet = [
    row(A='1', B='01-01-001-01', C='1000 м3', D='2', F='Разработка грунта', I=1000, J=200, K=300, L=40, M=50,
        N='9', O='8'),
    row(C='чел.-ч', F='Затраты труда рабочих', I='10', K='1', P='25,5'),
    row(C='Чел.-ч', F='Затраты труда машинистов', K=5, P=3),
    row(B='МАШ-1', C='маш.-ч', F='Экскаватор', I='120', K='7', P='4'),
    row(B='101-1234', C='м3', F='Песок', P='7'),
    row(B='Прайс. 101-1234', C='шт', F='Кирпич', P='100'),
    row(B='Прайс. АБВГДЕ', C='шт', F='Кран-балка', P='1'),
    row(B='1-ч', C='чел.-ч', F='Затраты труда рабочих-кровельщиков', P='2'),
    row(B='Прайс. 12', C='шт', F='Гвозди', I='3'),
    row(A='Уд', B='102-0001', C='т', F='Цемент', P='1,5'),
    row(A='З', B='102-0002', C='т', F='Щебень', P='2'),
    row(A='Н', B='102-0003', C='т', F='Гравий', P='3'),
    row(A='Д', B='102-0004', C='т', F='Песок речной', P='4'),
    row(A='3', B='102-0005', C='т', F='Известь', I='5'),
    row(B='102-0006', F='Без единицы', I='6'),
    row(A='Раздел 2'),
    row(B='102-0007', C='кг', F='Проволока', P='0,5'),
]

# A resource row before any position, then a position.
before_sheet = [
    row(C='чел.-ч', F='Затраты труда рабочих', P='12'),
    row(A='1', B='01-01-001-01', C='м3', F='Разработка грунта', I='5'),
]

# Machines and materials: price in "Стоимость" (E), the first "ЗПМ" in H.
price_sheet = [
    row(A='1', B='91.01.01-001', C='маш.-ч', D='10', E='1 234,56', F='Экскаватор', H='150'),
    row(A='2', B='91.05.05-015', C='маш.-ч', D=5, E=99, F='Кран на автомобильном ходу', H=12.25),
]

# Hidden column G and a hidden row: hidden columns hold nothing, hidden rows are kept.
hidden_sheet = [
    row(A='1', B='01-01-001-01', C='м3', F='Видимое', G='скрытое', I='1'),
    row(A='2', B='01-01-001-02', C='м3', F='Скрытая строка', I='2'),
]

def column_styles(widths):
    return ''.join('<style:style style:name="co%s" style:family="table-column"><style:table-column-properties style:column-width="%s"/></style:style>' % (k, v) for k, v in widths.items())


if __name__ == '__main__':
    os.chdir(os.path.dirname(os.path.abspath(sys.argv[0])))
    write_workbook('export-rules', [
        dict(name='Смета', rows=rows_sheet, merges=rows_merges),
        dict(name='Ресурсы', rows=resource_sheet, merges=[(16, 'A', 'Q')]),
        dict(name='До позиций', rows=before_sheet),
        dict(name='Цены', rows=price_sheet),
        dict(name='Скрытые', rows=hidden_sheet, hidden_columns='G', hidden_rows=(2,)),
        dict(name='Пустой', rows=[]),
    ])
    write_workbook('second', [dict(name='Лист1', rows=[row(A='x')]), dict(name='Лист2', rows=[row(A='y')])])
