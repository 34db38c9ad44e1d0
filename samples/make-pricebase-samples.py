#!/usr/bin/env python3
"""Writes the sample price-base files beside this script, in windows-1251 as the program reads them:
rates.xml (a rate book, collection 01 "Земляные работы"), machines.xml (machine running costs by price
zone), prices.xml (a supplier's price list) and work-kinds.xml (a guide of work kinds)."""
import os
import sys
from xml.sax.saxutils import quoteattr

DATA_GUID = '{F8DBBC3C-E193-4E5A-B899-950F89F2C986}'
PRICE_LIST_GUID = '{2B0470FD-477C-4359-9F34-EEBE36B7D348}'


def element(name, attrs=(), children=()):
    """One XML element as lines; attrs in the given order, children as lists of lines."""
    head = '<' + name + ''.join(' %s=%s' % (k, quoteattr(str(v))) for k, v in attrs)
    kids = ['  ' + line for child in children for line in child]
    if not kids:
        return [head + '/>']
    return [head + '>'] + kids + ['</' + name + '>']


def value(name, text):
    return element(name, [('Value', text)])


def write(file_name, root):
    text = '<?xml version="1.0" encoding="windows-1251"?>\n' + '\n'.join(root) + '\n'
    with open(file_name, 'wb') as f:
        f.write(text.encode('cp1251'))


def outlay(list_name, kind, count, number, caption, units):
    resource = [('Kind', kind), ('Number', number), ('Caption', caption), ('Units', units)]
    return element(list_name, children=[element('Outlay', children=[
        value('Count', count),
        element('Resource', resource)])])


def rate(number, caption, units, work_code, costs, outlays):
    """A rate: costs as (name, value) pairs, outlays as outlay() results."""
    attrs = [('Caption', caption), ('Number', number), ('Units', units), ('WorkCode', work_code)]
    return element('Row', attrs, [value(n, v) for n, v in costs] + outlays)


def chapter(caption, number, kind, children, title=False):
    attrs = [('Caption', caption), ('Type', kind)]
    if number:
        attrs += [('Number', number), ('NumberFormative', 'Yes')]
    if title:
        attrs.append(('TitleFormative', 'Yes'))
    return element('Chapter', attrs, children)


def rates():
    def excavation(number, group, pz, oz, em, zm, tz, tm, machine_hours):
        return rate(number, group, '1000 м3', '1',
                    [('PZ', pz), ('OZ', oz), ('EM', em), ('ZM', zm), ('MT', '0'), ('TZ', tz), ('TM', tm)],
                    [outlay('WorkerList', 'Worker', tz, '1-100-20', 'Затраты труда рабочих (средний разряд 2)', 'чел.-ч'),
                     outlay('MachinistList', 'Machinist', tm, '2', 'Затраты труда машинистов', 'чел.-ч'),
                     outlay('MachineList', 'Machine', machine_hours, '010502',
                            'Экскаваторы одноковшовые дизельные на гусеничном ходу, ёмкость ковша 0,65 м3',
                            'маш.-ч')])

    def manual(number, caption, pz, tz):
        return rate(number, caption, '100 м3', '2', [('PZ', pz), ('OZ', pz), ('EM', '0'), ('MT', '0'), ('TZ', tz)],
                    [outlay('WorkerList', 'Worker', tz, '1-100-16', 'Затраты труда рабочих (средний разряд 1,6)', 'чел.-ч')])

    def concrete(number, caption, pz, oz, em, zm, mt, tz, tm, concrete_m3):
        return rate(number, caption, '100 м3', '6',
                    [('PZ', pz), ('OZ', oz), ('EM', em), ('ZM', zm), ('MT', mt), ('TZ', tz), ('TM', tm)],
                    [outlay('WorkerList', 'Worker', tz, '1-100-32', 'Затраты труда рабочих (средний разряд 3,2)', 'чел.-ч'),
                     outlay('MachinistList', 'Machinist', tm, '2', 'Затраты труда машинистов', 'чел.-ч'),
                     outlay('MachineList', 'Machine', '12,5', '400001', 'Автомобили бортовые, грузоподъёмность до 5 т',
                            'маш.-ч'),
                     outlay('MaterialList', 'Material', concrete_m3, '401-0066',
                            'Бетон тяжёлый, крупность заполнителя 20 мм, класс В20 (М250)', 'м3')])

    body = [
        chapter('Раздел 1. Механизированная разработка грунта', '01', 'Chapter', [
            chapter('Таблица 01-01-003. Разработка грунта в отвал экскаваторами «драглайн» или «обратная лопата»',
                    '003', 'Table', [
                        chapter('Разработка грунта в отвал экскаваторами «драглайн» или «обратная лопата» с ковшом '
                                'вместимостью 0,65 (0,5-1) м3, группа грунтов:', '', 'SharedTitle', [
                                    excavation('07', '1', '1623,84', '85,26', '1538,58', '178,95', '10,83', '16,07', '35,74'),
                                    excavation('08', '2', '1967,11', '103,18', '1863,93', '216,68', '13,11', '19,46', '43,28'),
                                ], title=True),
                    ]),
        ]),
        chapter('Раздел 2. Разработка грунта вручную', '02', 'Chapter', [
            chapter('Таблица 01-02-057. Разработка грунта вручную в траншеях глубиной до 2 м без креплений с откосами',
                    '057', 'Table', [
                        manual('01', 'Разработка грунта вручную в траншеях глубиной до 2 м без креплений с откосами, '
                               'группа грунтов 1', '1190,45', '154'),
                        manual('02', 'Разработка грунта вручную в траншеях глубиной до 2 м без креплений с откосами, '
                               'группа грунтов 2', '1543,20', '199,64'),
                    ]),
        ]),
        chapter('Раздел 3. Устройство бетонной подготовки', '03', 'Chapter', [
            chapter('Таблица 01-03-001. Устройство бетонной подготовки под фундаменты', '001', 'Table', [
                concrete('01', 'Устройство бетонной подготовки толщиной 100 мм', '59763,57', '1839,86', '1123,90',
                         '160,13', '56799,81', '180', '12,9', '102'),
            ]),
        ]),
    ]
    write('rates.xml', element('Document', [
        ('Generator', 'specexport'), ('DocumentType', DATA_GUID), ('Year', '2001'),
        ('Title', 'ТЕР-2001. Сборник 1. Земляные работы'), ('TypeName', 'ТЕР'), ('Number', '01'), ('Type', 'ERs'),
        ('Comment', 'Территориальные единичные расценки на строительные работы')], [
            element('Zones'), element('ResourceBulletin'),
            element('Chapters', children=body)]))


def machines():
    def machine(number, caption, price, zm, mass):
        return element('Row', [('Caption', caption), ('Number', number), ('Units', 'маш.-ч')],
                       [value('Price', price), value('ZM', zm), value('Mass', mass)])

    body = [
        element('Chapter', [('Caption', 'Машины для земляных работ'), ('Number', '01'), ('NumberFormative', 'Yes')], [
            machine('0502', 'Экскаваторы одноковшовые дизельные на гусеничном ходу, ёмкость ковша 0,65 м3',
                    '110,85 118,40 126,05', '13,50 14,40 15,35', '21,3'),
            machine('0503', 'Экскаваторы одноковшовые дизельные на гусеничном ходу, ёмкость ковша 1 м3',
                    '137,40 146,75 156,20', '13,50 14,40 15,35', '35,6'),
            machine('0135', 'Бульдозеры, мощность 59 кВт (80 л.с.)', '60,47 64,60 68,75', '11,60 12,40 13,20', '10,6'),
        ]),
        element('Chapter', [('Caption', 'Краны'), ('Number', '02'), ('NumberFormative', 'Yes')], [
            machine('1001', 'Краны на автомобильном ходу, грузоподъёмность 10 т', '111,99 119,60 127,35',
                     '13,50 14,40 15,35', '14,8'),
        ]),
    ]
    zones = [element('Zone', [('Number', '1'), ('Caption', 'Зона 1. Центральная')]),
             element('Zone', [('Number', '2'), ('Caption', 'Зона 2. Северная')])]
    write('machines.xml', element('Document', [
        ('Generator', 'specexport'), ('DocumentType', DATA_GUID), ('Year', '2001'),
        ('Title', 'Сметные цены эксплуатации строительных машин'), ('TypeName', 'СЦЭМ'), ('Type', 'Machines'),
        ('Comment', 'Цены по зонам: общая, зона 1, зона 2')], [
            element('Zones', children=zones), element('ResourceBulletin'),
            element('Chapters', children=body)]))


def prices():
    def item(code, caption, units, current, base, wage_current='', wage_base='', mass=''):
        attrs = [('Caption', caption), ('Code', code), ('Units', units), ('PriceCE', current)]
        if wage_current:
            attrs.append(('PriceCT', wage_current))
        attrs.append(('PriceBE', base))
        if wage_base:
            attrs.append(('PriceBT', wage_base))
        if mass:
            attrs.append(('Mass', mass))
        return element('Elem', attrs)

    def folder(caption, items):
        return element('Folder', [('Caption', caption)], items)

    machines = element('Machines', children=[
        folder('Краны', [item('021141', 'Краны башенные, грузоподъёмность 8 т', 'маш.-ч', '1245,60', '86,40', '512,30', '16,97')]),
        folder('Автомобили', [item('400001', 'Автомобили бортовые, грузоподъёмность до 5 т', 'маш.-ч', '1038,20', '87,17', '384,00', '7,77')]),
    ])
    materials = element('Materials', children=[
        folder('Бетоны', [
            item('401-0066', 'Бетон тяжёлый, крупность заполнителя 20 мм, класс В20 (М250)', 'м3', '6150,00', '665,00', mass='2,4'),
            item('401-0006', 'Бетон тяжёлый, класс В7,5 (М100)', 'м3', '5420,00', '592,00', mass='2,4')]),
        folder('Арматура', [
            item('204-0100', 'Горячекатаная арматурная сталь класса А-III', 'т', '68500,00', '7012,00', mass='1')]),
    ])
    workers = element('Workers', children=[
        element('Elem', [('Caption', 'Рабочий-строитель среднего разряда 2'), ('Code', '1-100-20'), ('Units', 'чел.-ч'),
                         ('PriceCE', '412,50'), ('PriceBE', '7,87')]),
    ])
    write('prices.xml', element('Document', [
        ('Generator', 'specexport'), ('DocumentType', PRICE_LIST_GUID), ('Comment', 'Прайс-лист поставщика, II квартал'),
        ('DateBase', '01.01.2001'), ('DateCurr', '01.04.2024')], [machines, materials, workers]))


def work_kinds():
    def kind(code, caption, overhead, profit):
        return element('Vid_Rab', [('ID', code), ('Caption', caption), ('Nacl', overhead), ('NaclMask', 'ФОТ'),
                                   ('Plan', profit), ('PlanMask', 'ФОТ')])

    edition2001 = element('Vids_Rab', [('Type', 'Виды работ 2001г')], [
        element('VidRab_Group', [('Caption', 'Земляные работы'), ('ID', '1')], [
            kind('10001', 'Земляные работы, выполняемые механизированным способом', '95', '50'),
            kind('10002', 'Земляные работы, выполняемые ручным способом', '80', '45'),
        ]),
        element('VidRab_Group', [('Caption', 'Бетонные и железобетонные конструкции'), ('ID', '2')], [
            kind('10006', 'Бетонные и железобетонные монолитные конструкции в строительстве', '105', '65'),
        ]),
    ])
    edition1984 = element('Vids_Rab', [('Type', 'Виды работ 1984г')], [
        element('VidRab_Group', [('Caption', 'Общестроительные работы'), ('ID', '3')], [
            kind('1', 'Земляные работы', '0', '0'),
        ]),
    ])
    write('work-kinds.xml', element('Guide', children=[
        element('VidRab_Catalog', children=[edition2001, edition1984])]))


if __name__ == '__main__':
    os.chdir(os.path.dirname(os.path.abspath(sys.argv[0])))
    rates()
    machines()
    prices()
    work_kinds()
