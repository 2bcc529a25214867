#!/usr/bin/env python3
# Writes objects.fods: an entry workbook as a teacher leaves it after working
# on it in a spreadsheet program: the class sheet "5 A" holds a chart, a
# picture and a comment, and the sheet "Graf" holds nothing but a chart (how
# the program keeps a chart on a sheet of its own). Convert with
#   soffice --headless --convert-to xls objects.fods
#   soffice --headless --convert-to xlsx objects.fods
import base64
import struct
import zlib
from xml.sax.saxutils import escape

HEADER = ["Dan rojstva", "Mesec rojstva", "Leto rojstva", "Priimek in ime", "Spol", "ATV", "ATT", "AKG",
          "DPR", "SDM", "PON", "DT", "PRE", "VZG", "60m", "600m"]
PUPILS = [
    [5, 3, 1995, "Novak Ana", 505, 1452, 45, 12, 30, 180, 120, 25, 40, 15, 95, 210],
    [12, 10, 1995, "Kovač Miha", 500, 1500, 50, 9, 28, 175, 118, 22, 35, 12, 99, 220],
    [1, 2, 1995, "Košir Žan", 500, 1480, 48, 8, 33, 190, 110, 28, 41, 20, 90, 200],
]


def png():
    """A red square of 4 by 4 pixels."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))
    rows = b''.join(b'\x00' + b'\xff\x00\x00' * 4 for _ in range(4))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 4, 4, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


def cell(v, extra=''):
    if v is None:
        return '<table:table-cell/>'
    if isinstance(v, (int, float)):
        return (f'<table:table-cell office:value-type="float" office:value="{v}">{extra}'
                f'<text:p>{v}</text:p></table:table-cell>')
    return f'<table:table-cell office:value-type="string">{extra}<text:p>{escape(v)}</text:p></table:table-cell>'


def chart(name, x, y):
    """A bar chart of the pupils' ATV on sheet 5 A."""
    rows = ''.join(
        f'<table:table-row><table:table-cell office:value-type="string"><text:p>{escape(p[3])}</text:p>'
        f'</table:table-cell><table:table-cell office:value-type="float" office:value="{p[5]}">'
        f'<text:p>{p[5]}</text:p></table:table-cell></table:table-row>' for p in PUPILS)
    return f'''<draw:frame draw:name="{name}" svg:x="{x}" svg:y="{y}" svg:width="10cm" svg:height="6cm">
<draw:object draw:notify-on-update-of-ranges="'5 A'.D1:'5 A'.D4 '5 A'.F1:'5 A'.F4">
<office:document office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.chart">
<office:body><office:chart>
<chart:chart svg:width="10cm" svg:height="6cm" chart:class="chart:bar">
<chart:plot-area table:cell-range-address="'5 A'.D1:'5 A'.D4 '5 A'.F1:'5 A'.F4" chart:data-source-has-labels="both">
<chart:axis chart:dimension="x" chart:name="primary-x"><chart:categories table:cell-range-address="'5 A'.D2:'5 A'.D4"/></chart:axis>
<chart:axis chart:dimension="y" chart:name="primary-y"/>
<chart:series chart:values-cell-range-address="'5 A'.F2:'5 A'.F4" chart:label-cell-address="'5 A'.F1"><chart:data-point chart:repeated="3"/></chart:series>
</chart:plot-area>
<table:table table:name="local-table">
<table:table-header-columns><table:table-column/></table:table-header-columns>
<table:table-columns><table:table-column/></table:table-columns>
<table:table-header-rows><table:table-row><table:table-cell><text:p/></table:table-cell>
<table:table-cell office:value-type="string"><text:p>ATV</text:p></table:table-cell></table:table-row></table:table-header-rows>
<table:table-rows>{rows}</table:table-rows>
</table:table>
</chart:chart>
</office:chart></office:body></office:document>
</draw:object></draw:frame>'''


picture = (f'<draw:frame draw:name="Slika" svg:x="12cm" svg:y="3cm" svg:width="2cm" svg:height="2cm">'
           f'<draw:image><office:binary-data>{base64.b64encode(png()).decode()}</office:binary-data>'
           f'</draw:image></draw:frame>')
comment = ('<office:annotation><dc:creator>Učitelj</dc:creator>'
           '<text:p>Ana je tekla z mavcem na roki.</text:p></office:annotation>')

rows = ['<table:table-row>' + ''.join(cell(v) for v in HEADER) + '</table:table-row>']
for i, p in enumerate(PUPILS):
    cells = [cell(v, comment if (i == 0 and c == 15) else '') for c, v in enumerate(p)]
    rows.append('<table:table-row>' + ''.join(cells) + '</table:table-row>')
# The drawings hang from a cell below the pupils, as the program anchors them.
rows.append('<table:table-row><table:table-cell>' + chart('Graf ATV', '0cm', '0.5cm') + picture +
            '</table:table-cell></table:table-row>')
class_sheet = '<table:table table:name="5 A">' + '\n'.join(rows) + '</table:table>'
chart_sheet = ('<table:table table:name="Graf"><table:table-row><table:table-cell>' +
               chart('Graf na svojem listu', '0cm', '0cm') + '</table:table-cell></table:table-row></table:table>')

doc = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet>
{class_sheet}
{chart_sheet}
</office:spreadsheet></office:body></office:document>
'''
with open('objects.fods', 'w', encoding='utf-8') as f:
    f.write(doc)
