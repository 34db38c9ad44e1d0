#!/usr/bin/env python3
"""Writes the workbook fixtures of the excel tests as flat OpenDocument files and converts each to
.xlsx and .xls with a headless spreadsheet application (soffice). Run it only to remake the fixtures:
the tests read the converted files, which are committed."""

import os
import subprocess
import sys
import tempfile

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
      'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"')

STYLES = '''<office:automatic-styles>
<number:date-style style:name="Ndate"><number:day number:style="long"/><number:text>.</number:text>
<number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/></number:date-style>
<style:style style:name="cedate" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="Ndate"/>
<style:style style:name="cewrap" style:family="table-cell" style:parent-style-name="Default">
<style:table-cell-properties fo:wrap-option="wrap"/></style:style>
<style:style style:name="cefill" style:family="table-cell" style:parent-style-name="Default">
<style:table-cell-properties fo:background-color="#ffff00"/></style:style>
</office:automatic-styles>'''


def esc(text):
    return text.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;').replace('"', '&quot;')


def cell(value=None, formula=None, span=None, style=None):
    """One cell: str, float/int, bool, ('date', 'YYYY-MM-DD'), None (empty)."""
    attrs = []
    if style:
        attrs.append(f'table:style-name="{style}"')
    if span:
        attrs.append(f'table:number-columns-spanned="{span[1]}" table:number-rows-spanned="{span[0]}"')
    if formula:
        attrs.append(f'table:formula="of:{esc(formula)}"')
    body = ''
    if isinstance(value, bool):
        attrs.append(f'office:value-type="boolean" office:boolean-value="{str(value).lower()}"')
        body = f'<text:p>{"ИСТИНА" if value else "ЛОЖЬ"}</text:p>'
    elif isinstance(value, (int, float)):
        attrs.append(f'office:value-type="float" office:value="{value}"')
        body = f'<text:p>{value}</text:p>'
    elif isinstance(value, tuple) and value[0] == 'date':
        attrs.append(f'office:value-type="date" office:date-value="{value[1]}"')
        if not style:
            attrs.append('table:style-name="cedate"')
        body = f'<text:p>{value[1]}</text:p>'
    elif isinstance(value, str):
        attrs.append('office:value-type="string"')
        body = ''.join(f'<text:p>{esc(line)}</text:p>' for line in value.split('\n'))
    return f'<table:table-cell {" ".join(attrs)}>{body}</table:table-cell>'


def covered(count=1):
    return f'<table:covered-table-cell table:number-columns-repeated="{count}"/>'


def row(*cells, hidden=False):
    vis = ' table:visibility="collapse"' if hidden else ''
    return f'<table:table-row{vis}>{"".join(cells) or "<table:table-cell/>"}</table:table-row>'


def table(name, rows, columns='<table:table-column/>'):
    return f'<table:table table:name="{esc(name)}">{columns}{"".join(rows)}</table:table>'


def document(*tables):
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document {NS} office:version="1.2" '
            f'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">{STYLES}'
            f'<office:body><office:spreadsheet>{"".join(tables)}</office:spreadsheet></office:body></office:document>\n')


E = cell()  # an empty cell

# Merged header rows, a partly merged row, a hidden row and a hidden column (C).
merges_hidden = document(table('Смета', [
    row(cell('Ведомость объёмов работ', span=(1, 5)), covered(4)),
    row(cell('№'), cell('Наименование'), cell('Скрыто'), cell('Ед.'), cell('Кол.')),
    row(cell('Раздел 1. Земляные работы', span=(1, 5)), covered(4)),
    row(cell(1), cell('Разработка грунта'), cell('x'), cell('м3'), cell(120.5)),
    row(cell(2), cell('Скрытая строка'), cell('y'), cell('м3'), cell(7), hidden=True),
    row(cell('Примечание', span=(1, 2)), covered(1), E, E, cell(3)),
    row(cell(3), cell('Засыпка', span=(2, 1)), E, cell('м3'), cell(4)),
    row(E, covered(1), E, cell('м3'), cell(5)),
], columns='<table:table-column table:number-columns-repeated="2"/>'
           '<table:table-column table:visibility="collapse"/>'
           '<table:table-column table:number-columns-repeated="2"/>'))

# Every kind of value: texts (multi-line, numbers stored as text, blanks), numbers, a date, Booleans,
# formulas with number, text and error results.
values = document(table('Значения', [
    row(cell('Текст'), cell('Число'), cell('Формула'), cell('Прочее')),
    row(cell('Строка 1\nСтрока 2', style='cewrap'), cell(12.5), cell(25, formula='[.B2]*2'), cell(True)),
    row(cell('12.5'), cell(-3), cell('Итого: 12.5', formula='"Итого: "&[.B2]'), cell(False)),
    row(cell('  пробелы  '), cell(0), cell(0, formula='1/0'), cell(('date', '2024-01-31'))),
    row(cell('007'), cell(1e-7), cell(0, formula='NA()'), cell('ok?')),
    row(cell('   '), E, E, E),
]))

# Several sheets: data, an empty sheet, a sheet whose only cell is A1, data only in C3:D4 and a sheet
# whose only content is a formatted empty cell.
sheets = document(
    table('Данные', [row(cell('a'), cell(1)), row(cell('b'), cell(2))]),
    table('Пустой', [row()]),
    table('ТолькоA1', [row(cell('один'))]),
    table('C3D4', [row(), row(), row(E, E, cell('c3'), cell(3)), row(E, E, cell('c4'), cell(4))]),
)


def main():
    out = os.path.dirname(os.path.abspath(__file__))
    fixtures = {'merges-hidden': merges_hidden, 'values': values, 'sheets': sheets}
    with tempfile.TemporaryDirectory() as tmp:
        for name, content in fixtures.items():
            src = os.path.join(tmp, name + '.fods')
            with open(src, 'w', encoding='utf-8') as f:
                f.write(content)
            for fmt in ('xlsx', 'xls:MS Excel 97'):
                subprocess.run(['soffice', '--headless', f'-env:UserInstallation=file://{tmp}/profile',
                                '--convert-to', fmt, '--outdir', out, src], check=True,
                               stdout=subprocess.DEVNULL)
    return 0


if __name__ == '__main__':
    sys.exit(main())
