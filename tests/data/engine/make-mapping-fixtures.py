#!/usr/bin/env python3
"""Writes the workbooks of the mapping proposal tests and the realistic bill of quantities with the
helpers of make-fixtures.py (flat OpenDocument saved as .xlsx and .xls by LibreOffice). Run from this
folder; the tests use only the saved workbooks. The realistic bill is also copied to samples/."""
import os
import runpy
import shutil
import sys
import types

here = os.path.dirname(os.path.abspath(sys.argv[0]))
# The helpers of make-fixtures.py, run as a library (its own main part does not run).
fixtures = types.SimpleNamespace(**runpy.run_path(os.path.join(here, 'make-fixtures.py')))
row, write_workbook = fixtures.row, fixtures.write_workbook


def positions(first, letters, count=3):
    """count position rows: number, code, caption, unit, quantity and prices in the given columns."""
    out = []
    for i in range(count):
        cells = {}
        for kind, letter in letters.items():
            cells[letter] = {
                'number': i + 1, 'code': 'ФЕР01-01-%03d-01' % (first + i), 'caption': 'Работа %d' % (first + i),
                'unit': 'м3', 'count': 2.5 + i, 'price': 100.25 * (i + 1), 'text': 'по проекту',
            }[kind]
        out.append(cells)
    return out


# One header row at the top.
plain = [row(A='№ п/п', B='Шифр', C='Наименование', D='Ед. изм.', E='Кол-во', F='Цена за ед., руб.', G='Сумма',
             H='Прим.')] + positions(1, dict(number='A', code='B', caption='C', unit='D', count='E', price='F'))

# Abbreviations, case, spaces and line breaks, a title block, the header starting in column C.
wording = [row(C='ВЕДОМОСТЬ ОБЪЁМОВ РАБОТ'), row(C='по объекту: склад'), row(),
           row(C='N', D='  КОД ', E='Наименование работ и затрат', F='Ед.\nизм.', G='Объём', H='Стоимость ед.',
               I='Всего стоимость', J='ПРИМЕЧАНИЕ')] \
    + positions(1, dict(number='C', code='D', caption='E', unit='F', count='G', price='H', text='J'))

# The two-level merged header of a local estimate under a title block, with the row numbering the columns.
two_level = [row(A='ЛОКАЛЬНЫЙ СМЕТНЫЙ РАСЧЁТ № 02-01-01'), row(A='на устройство фундаментов'),
             row(A='Основание:', C='чертежи 12-345-КЖ'), row(A='Сметная стоимость', C='1 234,56 тыс. руб.'), row(),
             row(A='№ п/п', B='Шифр расценки и коды ресурсов', C='Наименование, ед. изм.', D='Количество',
                 E='Стоимость единицы, руб.', I='Общая стоимость, руб.', M='Затраты труда рабочих, чел.-ч',
                 O='Индекс', P='Поставщик'),
             row(E='всего', F='оплаты труда', G='эксплуатации машин', H='в т.ч. оплаты труда машинистов',
                 I='всего', J='оплаты труда', K='эксплуатации машин', L='в т.ч. оплаты труда машинистов',
                 M='на единицу', N='всего'),
             row(**{c: i + 1 for i, c in enumerate('ABCDEFGHIJKLMNOP')})] \
    + positions(1, dict(number='A', code='B', caption='C', count='D', price='E'))
two_level_merges = [(1, 'A', 'P'), (2, 'A', 'P'), (6, 'A', 'A', 2), (6, 'B', 'B', 2), (6, 'C', 'C', 2),
                    (6, 'D', 'D', 2), (6, 'E', 'H'), (6, 'I', 'L'), (6, 'M', 'N'), (6, 'O', 'O', 2), (6, 'P', 'P', 2)]

# Columns in another order, columns that are never mapped, and a hidden helper column C that repeats
# the caption.
shuffled = [row(A='Примечание', B='Кол.', C='Наименование', D='Наименование', E='Обоснование', F='Коэффициенты',
                G='Ед.', H='ОЗП', I='ЭМ', J='ЗПМ', K='МАТ', L='ПЗ', M='ТЗ', N='ТЗМ', O='Расход ресурса')] \
    + positions(1, dict(text='A', count='B', caption='D', code='E', unit='G', price='L'))

# Two columns claim the code; "Стоимость" alone may be a unit price or a total.
doubtful = [row(A='Шифр', B='Код ресурса', C='Наименование', D='Ед. изм.', E='Стоимость')] \
    + positions(1, dict(code='A', caption='C', unit='D', price='E'))

# Data only.
headless = positions(1, dict(number='A', code='B', caption='C', unit='D', count='E', price='F'))

# A bill of quantities as estimators keep them: title block, two-level merged header, the numbering
# row, chapters merged over the full width, positions with their resource lines, subtotals, the
# grand total, signatures, and a hidden helper column F.
bill = [
    row(A='ЛОКАЛЬНЫЙ СМЕТНЫЙ РАСЧЁТ № 02-01-01'),
    row(A='на устройство фундаментов и стен подвала'),
    row(A='Основание: чертежи 12-345-КЖ'),
    row(A='Сметная стоимость', E='1 234,56 тыс. руб.'),
    row(A='Составлен в текущих ценах на 1 квартал'),
    row(),
    row(A='№ п/п', B='Обоснование', C='Наименование работ и затрат', D='Ед.\nизм.', E='Кол-во', F='Ключ',
        G='Стоимость единицы, руб.', K='Общая стоимость, руб.', L='Затраты труда рабочих, чел.-ч',
        N='Расход ресурса на ед.', O='Примечание'),
    row(G='всего', H='оплаты труда', I='эксплуатации машин', J='в т.ч. оплаты труда машинистов',
        L='на единицу', M='всего'),
    row(**{c: i + 1 for i, c in enumerate('ABCDEFGHIJKLMNO')}),
    row(A='Раздел 1. Земляные работы'),
    row(A=1, B='ФЕР01-01-003-01', C='Разработка грунта экскаватором в отвал', D='1000 м3', E=0.52, F='к1',
        G=4520.15, H=310.4, I=4100.75, J=512.3, K=2350.48, L=25.3, M=13.16),
    row(B='1-100-20', C='Затраты труда рабочих', D='чел.-ч', N=25.3),
    row(B='91.01.01-035', C='Экскаватор одноковшовый', D='маш.-ч', N=14.8),
    row(A=2, B='ФЕР01-02-057-02', C='Засыпка траншей и котлованов\nвручную', D='100 м3', E='0,35', F='к2',
        G='1 820,40', H='1 820,40', K='637,14', L=215, M='75,25', O='по проекту'),
    row(B='1-100-15', C='Затраты труда рабочих', D='чел.-ч', N=215),
    row(C='Итого по разделу 1', K=2987.62),
    row(A='Раздел 2. Фундаменты'),
    row(A=3, B='ФЕР06-01-001-01', C='Устройство бетонной подготовки', D='100 м3', E=0.12, F='к1',
        G=61540.5, H=5120.3, I=1890.4, J=210.5, K=7384.86, L=180.2, M=21.62),
    row(B='1-100-30', C='Затраты труда рабочих', D='чел.-ч', N=180.2),
    row(B='01.7.03.01-0001', C='Вода', D='м3', N=5),
    row(B='04.1.02.05-0003', C='Смеси бетонные тяжелого бетона, класс В7,5', D='м3', N=102),
    row(A=4, B='ФЕР06-01-024-01', C='Устройство стен подвалов', D='100 м3', E=0.85, F='к1',
        G=98750, H=10230, I=6540, J=720, K=83937.5, L=1050, M=892.5),
    row(C='Итого по разделу 2', K=91322.36),
    row(C='ВСЕГО ПО СМЕТЕ', K=94309.98),
    row(),
    row(C='Составил: ______________ /Иванов И.И./', K='инженер-сметчик'),
    row(C='Проверил: ______________ /Петров П.П./', K='главный инженер'),
]
bill_merges = [(1, 'A', 'O'), (2, 'A', 'O'), (3, 'A', 'O'), (5, 'A', 'O'),
               (7, 'A', 'A', 2), (7, 'B', 'B', 2), (7, 'C', 'C', 2), (7, 'D', 'D', 2), (7, 'E', 'E', 2),
               (7, 'F', 'F', 2), (7, 'G', 'J'), (7, 'K', 'K', 2), (7, 'L', 'M'), (7, 'N', 'N', 2), (7, 'O', 'O', 2),
               (10, 'A', 'O'), (17, 'A', 'O')]
bill_widths = dict(A='0.9cm', B='3.2cm', C='7.5cm', D='1.6cm', E='1.6cm', F='1cm', G='2.2cm', H='2.2cm',
                   I='2.2cm', J='2.2cm', K='2.4cm', L='2cm', M='2cm', N='2cm', O='3cm')

if __name__ == '__main__':
    os.chdir(here)
    write_workbook('header-layouts', [
        dict(name='Простой', rows=plain),
        dict(name='Сокращения', rows=wording),
        dict(name='Два уровня', rows=two_level, merges=two_level_merges),
        dict(name='Перемешаны', rows=shuffled, hidden_columns='C'),
        dict(name='Неясно', rows=doubtful),
        dict(name='Без заголовка', rows=headless),
    ])
    write_workbook('realistic-bill', [dict(name='Смета', rows=bill, merges=bill_merges, hidden_columns='F',
                                           widths=bill_widths)],
                   fixtures.column_styles(bill_widths))
    shutil.copyfile('realistic-bill.xlsx', os.path.join(here, '..', '..', '..', 'samples', 'realistic-bill.xlsx'))
