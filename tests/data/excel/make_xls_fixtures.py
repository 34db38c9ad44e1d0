# Writes the .fods sources of the .xls fixtures; convert them with
#   soffice --headless --convert-to xls:"MS Excel 97" *.fods
import html, sys
NS = '''xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"'''
STYLES = '''<office:automatic-styles>
<number:date-style style:name="Ndate"><number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/></number:date-style>
<number:date-style style:name="Ndatetime"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:date-style>
<number:time-style style:name="Ntime"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:time-style>
<number:number-style style:name="Nquoted"><number:number number:decimal-places="2" number:min-integer-digits="1"/><number:text> dm</number:text></number:number-style>
<number:number-style style:name="Ntwo"><number:number number:decimal-places="2" number:min-integer-digits="1"/></number:number-style>
<style:style style:name="date" style:family="table-cell" style:data-style-name="Ndate"/>
<style:style style:name="datetime" style:family="table-cell" style:data-style-name="Ndatetime"/>
<style:style style:name="time" style:family="table-cell" style:data-style-name="Ntime"/>
<style:style style:name="quoted" style:family="table-cell" style:data-style-name="Nquoted"/>
<style:style style:name="two" style:family="table-cell" style:data-style-name="Ntwo"/>
<style:style style:name="bordered" style:family="table-cell"><style:table-cell-properties fo:border="0.06pt solid #000000"/></style:style>
<style:style style:name="hiddencol" style:family="table-column"><style:table-column-properties style:column-width="2.258cm"/></style:style>
</office:automatic-styles>'''
def doc(tables, nulldate=None):
    calc = f'<table:calculation-settings><table:null-date table:date-value="{nulldate}"/></table:calculation-settings>' if nulldate else ''
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document {NS} office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">{STYLES}<office:body><office:spreadsheet>{calc}{"".join(tables)}</office:spreadsheet></office:body></office:document>'
def table(name, rows, cols=''):
    return f'<table:table table:name="{html.escape(name)}">{cols}{"".join(rows)}</table:table>'
def row(cells, hidden=False, repeat=None):
    a = ' table:visibility="collapse"' if hidden else ''
    if repeat: a += f' table:number-rows-repeated="{repeat}"'
    return f'<table:table-row{a}>{"".join(cells) or "<table:table-cell/>"}</table:table-row>'
def paras(t):
    return ''.join(f'<text:p>{html.escape(p)}</text:p>' for p in t.split('\n'))
def s(t, extra=''): return f'<table:table-cell office:value-type="string"{extra}>{paras(t)}</table:table-cell>'
def n(v, style=None, extra=''):
    st = f' table:style-name="{style}"' if style else ''
    return f'<table:table-cell office:value-type="float" office:value="{v}"{st}{extra}><text:p>{v}</text:p></table:table-cell>'
def d(v, style='date'): return f'<table:table-cell office:value-type="date" office:date-value="{v}" table:style-name="{style}"><text:p>{v}</text:p></table:table-cell>'
def t(v): return f'<table:table-cell office:value-type="time" office:time-value="{v}" table:style-name="time"><text:p>{v}</text:p></table:table-cell>'
def e(k=1): return f'<table:table-cell table:number-columns-repeated="{k}"/>' if k>1 else '<table:table-cell/>'
def styled(style): return f'<table:table-cell table:style-name="{style}"/>'
def f(formula, vt=None, val=None, text=''):
    a = f' table:formula="of:{html.escape(formula)}"'
    if vt == 'float': a += f' office:value-type="float" office:value="{val}"'
    elif vt == 'string': a += ' office:value-type="string"'
    elif vt == 'boolean': a += f' office:value-type="boolean" office:boolean-value="{val}"'
    return f'<table:table-cell{a}><text:p>{html.escape(text)}</text:p></table:table-cell>'
def covered(k=1): return f'<table:covered-table-cell table:number-columns-repeated="{k}"/>' if k>1 else '<table:covered-table-cell/>'
def span(cell, cols=1, rows=1):
    return cell.replace('<table:table-cell', f'<table:table-cell table:number-columns-spanned="{cols}" table:number-rows-spanned="{rows}"', 1)

files = {}
# merges: A1:C1 header, B3:B5 vertical, D7:E8 block with no value in it beyond the data
files['merges'] = doc([table('Merges', [
    row([span(s('Header'), 3), covered(2)]),
    row([s('a'), s('b'), s('c')]),
    row([n(1), span(s('tall'), 1, 3), n(3)]),
    row([n(4), covered(), n(6)]),
    row([n(7), covered(), n(9)]),
    row([]),
    row([e(3), span(styled('bordered'), 2, 2), covered()]),
    row([e(3), covered(2)]),
])])
# hidden rows and columns
files['hidden_rows_columns'] = doc([table('Hidden', [
    row([s('A1'), s('B1'), s('C1'), s('D1')]),
    row([s('A2'), s('B2'), s('C2'), s('D2')], hidden=True),
    row([s('A3'), s('B3'), s('C3'), s('D3')]),
    row([], hidden=True),
    row([s('A5')]),
], cols='<table:table-column/><table:table-column table:visibility="collapse"/><table:table-column/><table:table-column table:visibility="collapse"/>')])
# multi-line cells, numbers stored as text
files['text_cells'] = doc([table('Text', [
    row([s('line one\nline two'), s('12.5'), n(12.5)]),
    row([s('007'), s('  padded  '), s('Смета № 1')]),
    row([s(''), s('tab\there'), n(-3)]),
])])
# formulas with cached results
files['formulas'] = doc([table('Formulas', [
    row([n(2), n(3), f('=[.A1]*[.B1]', 'float', 6, '6')]),
    row([f('=CONCATENATE("ab";"cd")', 'string', None, 'abcd'), f('=[.A1]>1', 'boolean', 'true', 'TRUE'), f('=1/0', None, None, '#DIV/0!')]),
    row([f('=NA()', None, None, '#N/A'), f('=""', 'string', None, ''), f('=[.A1]<1', 'boolean', 'false', 'FALSE')]),
    row([f('=REPT("x";300)', 'string', None, 'x'*300)]),
])])
# several sheets, an empty one, an A1-only one, a data sheet not starting at A1
files['several_sheets'] = doc([
    table('First', [row([s('one'), n(1)]), row([s('two'), n(2)])]),
    table('Empty', [row([])]),
    table('OnlyA1', [row([s('alone')])]),
    table('Лист с данными', [row([]), row([]), row([e(2), n(3), s('D3')]), row([e(2), s('C4'), n(4.5)])]),
])
# dates and times
files['dates'] = doc([table('Dates', [
    row([d('2024-03-15'), d('2024-03-15T13:30:00', 'datetime'), t('PT18H30M00S')]),
    row([d('2000-02-29'), n(12.25, 'quoted'), n(45000, 'two')]),
])])
files['dates_1904'] = doc([table('Dates', [
    row([d('2024-03-15'), n(100)]),
])], nulldate='1904-01-01')
# long shared-string table: many distinct strings and long ones, Latin and Cyrillic
import random
random.seed(4)
rows = []
for i in range(400):
    rows.append(row([s(f'Позиция {i:04d}: ' + 'бетон класса В25 ' * (i % 5)), s(f'Item {i:04d} ' + 'x' * (i % 37))]))
rows.append(row([s('Ж' * 6000), s('L' * 9000)]))
rows.append(row([s('end')]))
files['long_sst'] = doc([table('Long', rows)])
for name, text in files.items():
    open(name + '.fods', 'w', encoding='utf-8').write(text)
