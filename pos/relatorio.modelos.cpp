/*
 * Keeps twelve printable report layouts as JSON text compiled into the program and hands them out
 * as one table of file name and text pairs. The texts sit in an unnamed namespace, so other source
 * files reach them only through ModelosRelatorioVendas(), which builds the table once and returns
 * the same one on later calls. Nothing here parses or draws a layout: a typing error inside a text
 * still compiles and shows up only when the layout is read. A layout describes one A4 page in
 * millimetres, with a list of bands whose texts carry bracketed field names, such as
 * [VALOR:valor], that must match the data supplied for the report.
 */
#include "pos/relatorio.modelos.h"

// Modelos dos relatórios do caixa, das vendas e do financeiro (os mesmos
// de report/ do projeto; gravados em ".\report\" quando faltam).

namespace {

// The LRF delimiter lets quotes and brackets stand unescaped, and a C++ comment placed inside
// would become part of the JSON. Two adjacent literals are joined at compile time; the cut falls
// inside a font object, so neither half is valid JSON alone. Receitas, Estornos and Despesas each
// use three bands: title with headings (14 high), rows from their own dataset (5), total (7).
// Headings and cells share x and width, so a column must be moved in both bands. Despesas has no
// Cliente or P column, so its description runs from 57 to 171 (57 + 114).
const char* const kModeloBalanco =
R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Balanço Financeiro",
 "paginas": [
  {
   "nome": "Pagina1",
   "largura": 210,
   "altura": 297,
   "margens": {
    "esquerda": 10,
    "direita": 10,
    "topo": 10,
    "base": 10
   },
   "bandas": [
    {
     "tipo": "cabecalho_pagina",
     "altura": 16,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 0,
       "largura": 120,
       "altura": 8,
       "texto": "Balanço Financeiro",
       "fonte": {
        "nome": "Arial",
        "tamanho": 14,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "base"
      },
      {
       "tipo": "texto",
       "x": 120,
       "y": 0,
       "largura": 70,
       "altura": 8,
       "texto": "Emitido em [DATA_ATUAL] às [HORA_ATUAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "base"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 8,
       "largura": 190,
       "altura": 5,
       "texto": "Período: [Periodo]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "linha",
       "x": 0,
       "y": 14,
       "largura": 190,
       "altura": 0,
       "espessura": 0.3
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 14,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 6,
       "texto": "Receitas",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 8,
       "largura": 190,
       "altura": 6,
       "espessura": 0.2,
       "fundo": "#D9D9D9"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 8,
       "largura": 16,
       "altura": 6,
       "texto": "Data",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 19,
       "y": 8,
       "largura": 12,
       "altura": 6,
       "texto": "Hora",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 8,
       "largura": 8,
       "altura": 6,
       "texto": "PDV",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 43,
       "y": 8,
       "largura": 12,
       "altura": 6,
       "texto": "Venda",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 57,
       "y": 8,
       "largura": 54,
       "altura": 6,
       "texto": "Cliente",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 113,
       "y": 8,
       "largura": 50,
       "altura": 6,
       "texto": "Descrição",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 165,
       "y": 8,
       "largura": 6,
       "altura": 6,
       "texto": "P",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 173,
       "y": 8,
       "largura": 16,
       "altura": 6,
       "texto": "Valor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 5,
     "dataset": "BufReceitas",
     "objetos": [
      {
       "tipo": "forma",
       "nome": "ShapeZebra",
       "forma": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 5,
       "espessura": 0,
       "fundo": "#FFFFFF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[DATA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 19,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[HORA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 0,
       "largura": 8,
       "altura": 5,
       "texto": "[PDV]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 43,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[ID_VENDA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 57,
       "y": 0,
       "largura": 54,
       "altura": 5,
       "texto": "[CLIENTE]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 113,
       "y": 0,
       "largura": 50,
       "altura": 5,
       "texto": "[DESCR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 165,
       "y": 0,
       "largura": 6,
       "altura": 5,
       "texto": "[PARC]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 173,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[VALOR:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 7,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 0.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 5,
       "texto": "Total de receitas: [RECEITAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 14,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 6,
       "texto": "Estornos",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 8,
       "largura": 190,
       "altura": 6,
       "espessura": 0.2,
       "fundo": "#D9D9D9"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 8,
       "largura": 16,
       "altura": 6,
       "texto": "Data",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 19,
       "y": 8,
       "largura": 12,
       "altura": 6,
       "texto": "Hora",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 8,
       "largura": 8,
       "altura": 6,
       "texto": "PDV",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 43,
       "y": 8,
       "largura": 12,
       "altura": 6,
       "texto": "Venda",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 57,
       "y": 8,
       "largura": 54,
       "altura": 6,
       "texto": "Cliente",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 113,
       "y": 8,
       "largura": 50,
       "altura": 6,
       "texto": "Descrição",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 165,
       "y": 8,
       "largura": 6,
       "altura": 6,
       "texto": "P",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 173,
       "y": 8,
       "largura": 16,
       "altura": 6,
       "texto": "Valor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 5,
     "dataset": "BufEstornos",
     "objetos": [
      {
       "tipo": "forma",
       "nome": "ShapeZebra",
       "forma": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 5,
       "espessura": 0,
       "fundo": "#FFFFFF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[DATA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 19,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[HORA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 0,
       "largura": 8,
       "altura": 5,
       "texto": "[PDV]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 43,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[ID_VENDA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
)LRF"
R"LRF(        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 57,
       "y": 0,
       "largura": 54,
       "altura": 5,
       "texto": "[CLIENTE]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 113,
       "y": 0,
       "largura": 50,
       "altura": 5,
       "texto": "[DESCR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 165,
       "y": 0,
       "largura": 6,
       "altura": 5,
       "texto": "[PARC]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 173,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[VALOR:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 7,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 0.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 5,
       "texto": "Total de estornos: [ESTORNOS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 14,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 6,
       "texto": "Despesas",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 8,
       "largura": 190,
       "altura": 6,
       "espessura": 0.2,
       "fundo": "#D9D9D9"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 8,
       "largura": 16,
       "altura": 6,
       "texto": "Data",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 19,
       "y": 8,
       "largura": 12,
       "altura": 6,
       "texto": "Hora",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 8,
       "largura": 8,
       "altura": 6,
       "texto": "PDV",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 43,
       "y": 8,
       "largura": 12,
       "altura": 6,
       "texto": "Nº",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 57,
       "y": 8,
       "largura": 114,
       "altura": 6,
       "texto": "Descrição",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 173,
       "y": 8,
       "largura": 16,
       "altura": 6,
       "texto": "Valor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 5,
     "dataset": "BufDespesas",
     "objetos": [
      {
       "tipo": "forma",
       "nome": "ShapeZebra",
       "forma": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 5,
       "espessura": 0,
       "fundo": "#FFFFFF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[DATA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 19,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[HORA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 0,
       "largura": 8,
       "altura": 5,
       "texto": "[PDV]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 43,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[ID]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 57,
       "y": 0,
       "largura": 114,
       "altura": 5,
       "texto": "[DESCR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 173,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[VALOR:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 7,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 0.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 5,
       "texto": "Total de despesas: [DESPESAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 32,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 3,
       "largura": 90,
       "altura": 6,
       "texto": "Totais",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "retangulo",
       "x": 100,
       "y": 3,
       "largura": 90,
       "altura": 26,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 102,
       "y": 4,
       "largura": 46,
       "altura": 5,
       "texto": "Receitas",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 148,
       "y": 4,
       "largura": 40,
       "altura": 5,
       "texto": "[RECEITAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 102,
       "y": 9,
       "largura": 46,
       "altura": 5,
       "texto": "Estornos",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 148,
       "y": 9,
       "largura": 40,
       "altura": 5,
       "texto": "[ESTORNOS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 102,
       "y": 14,
       "largura": 46,
       "altura": 5,
       "texto": "Despesas",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 148,
       "y": 14,
       "largura": 40,
       "altura": 5,
       "texto": "[DESPESAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 102,
       "y": 19,
       "largura": 46,
       "altura": 5,
       "texto": "Saldo",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 148,
       "y": 19,
       "largura": 40,
       "altura": 5,
       "texto": "[SALDO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_pagina",
     "altura": 7,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 95.0,
       "altura": 5,
       "texto": "Balvex",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 95.0,
       "y": 2,
       "largura": 95.0,
       "altura": 5,
       "texto": "Página [PAGINA] de [TOTAL_PAGINAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    }
   ]
  }
 ]
}
)LRF";

// Adds a fourth section, Sangrias, fed by BufSangrias, to the three that the balance layout has,
// and drops the PDV column, so Venda starts at 33 instead of 43. The totals box grows with its
// rows: seven lines of 5 instead of four add 15, which takes the box from 26 to 41 and its band
// from 32 to 47. A new line needs the same three changes. [TROCO:valor] in the Receitas rows is a
// field of that row, while plain [TROCO] in the totals is printed as Fundo de troco. Three
// literals are joined here, both cuts falling just after a font object opens.
const char* const kModeloCaixaMovimento =
R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Movimento de Caixa",
 "paginas": [
  {
   "nome": "Pagina1",
   "largura": 210,
   "altura": 297,
   "margens": {
    "esquerda": 10,
    "direita": 10,
    "topo": 10,
    "base": 10
   },
   "bandas": [
    {
     "tipo": "cabecalho_pagina",
     "altura": 16,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 8,
       "texto": "[Titulo]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 14,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "base"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 8,
       "largura": 190,
       "altura": 5,
       "texto": "[Cabecalho]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "linha",
       "x": 0,
       "y": 14,
       "largura": 190,
       "altura": 0,
       "espessura": 0.3
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 14,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 6,
       "texto": "Receitas",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 8,
       "largura": 190,
       "altura": 6,
       "espessura": 0.2,
       "fundo": "#D9D9D9"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 8,
       "largura": 16,
       "altura": 6,
       "texto": "Data",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 19,
       "y": 8,
       "largura": 12,
       "altura": 6,
       "texto": "Hora",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 8,
       "largura": 12,
       "altura": 6,
       "texto": "Venda",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 47,
       "y": 8,
       "largura": 58,
       "altura": 6,
       "texto": "Cliente",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 107,
       "y": 8,
       "largura": 48,
       "altura": 6,
       "texto": "Descrição",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 157,
       "y": 8,
       "largura": 14,
       "altura": 6,
       "texto": "Troco",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 173,
       "y": 8,
       "largura": 16,
       "altura": 6,
       "texto": "Valor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 5,
     "dataset": "BufReceitas",
     "objetos": [
      {
       "tipo": "forma",
       "nome": "ShapeZebra",
       "forma": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 5,
       "espessura": 0,
       "fundo": "#FFFFFF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[DATA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 19,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[HORA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[ID_VENDA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 47,
       "y": 0,
       "largura": 58,
       "altura": 5,
       "texto": "[ID_CLIENTE] - [RAZAO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 107,
       "y": 0,
       "largura": 48,
       "altura": 5,
       "texto": "[DESCR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 157,
       "y": 0,
       "largura": 14,
       "altura": 5,
       "texto": "[TROCO:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 173,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[VALOR:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 7,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 0.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 5,
       "texto": "Total de receitas: [RECEITAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 14,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 6,
       "texto": "Estornos",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 8,
       "largura": 190,
       "altura": 6,
       "espessura": 0.2,
       "fundo": "#D9D9D9"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 8,
       "largura": 16,
       "altura": 6,
       "texto": "Data",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 19,
       "y": 8,
       "largura": 12,
       "altura": 6,
       "texto": "Hora",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 8,
       "largura": 12,
       "altura": 6,
       "texto": "Venda",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 47,
       "y": 8,
       "largura": 64,
       "altura": 6,
       "texto": "Cliente",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 113,
       "y": 8,
       "largura": 58,
       "altura": 6,
       "texto": "Descrição",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 173,
       "y": 8,
       "largura": 16,
       "altura": 6,
       "texto": "Valor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 5,
     "dataset": "BufEstornos",
     "objetos": [
      {
       "tipo": "forma",
       "nome": "ShapeZebra",
       "forma": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 5,
       "espessura": 0,
       "fundo": "#FFFFFF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[DATA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 19,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[HORA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[ID_VENDA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 47,
       "y": 0,
       "largura": 64,
       "altura": 5,
       "texto": "[ID_CLIENTE] - [RAZAO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 113,
       "y": 0,
       "largura": 58,
       "altura": 5,
       "texto": "[DESCR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 173,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[VALOR:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 7,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 0.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 5,
       "texto": "Total de estornos: [ESTORNOS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 14,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 6,
       "texto": "Despesas",
       "fonte": {
)LRF"
R"LRF(        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 8,
       "largura": 190,
       "altura": 6,
       "espessura": 0.2,
       "fundo": "#D9D9D9"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 8,
       "largura": 16,
       "altura": 6,
       "texto": "Data",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 19,
       "y": 8,
       "largura": 12,
       "altura": 6,
       "texto": "Hora",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 8,
       "largura": 12,
       "altura": 6,
       "texto": "Nº",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 47,
       "y": 8,
       "largura": 124,
       "altura": 6,
       "texto": "Descrição",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 173,
       "y": 8,
       "largura": 16,
       "altura": 6,
       "texto": "Valor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 5,
     "dataset": "BufDespesas",
     "objetos": [
      {
       "tipo": "forma",
       "nome": "ShapeZebra",
       "forma": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 5,
       "espessura": 0,
       "fundo": "#FFFFFF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[DATA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 19,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[HORA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[ID]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 47,
       "y": 0,
       "largura": 124,
       "altura": 5,
       "texto": "[DESCR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 173,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[VALOR:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 7,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 0.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 5,
       "texto": "Total de despesas: [DESPESAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 14,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 6,
       "texto": "Sangrias",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 8,
       "largura": 190,
       "altura": 6,
       "espessura": 0.2,
       "fundo": "#D9D9D9"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 8,
       "largura": 16,
       "altura": 6,
       "texto": "Data",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 19,
       "y": 8,
       "largura": 12,
       "altura": 6,
       "texto": "Hora",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 8,
       "largura": 12,
       "altura": 6,
       "texto": "Nº",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 47,
       "y": 8,
       "largura": 124,
       "altura": 6,
       "texto": "Descrição",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 173,
       "y": 8,
       "largura": 16,
       "altura": 6,
       "texto": "Valor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 5,
     "dataset": "BufSangrias",
     "objetos": [
      {
       "tipo": "forma",
       "nome": "ShapeZebra",
       "forma": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 5,
       "espessura": 0,
       "fundo": "#FFFFFF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[DATA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 19,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[HORA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[ID]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 47,
       "y": 0,
       "largura": 124,
       "altura": 5,
       "texto": "[DESCR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 173,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[VALOR:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 7,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 0.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 5,
       "texto": "Total de sangrias: [SANGRIAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 47,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 3,
       "largura": 90,
       "altura": 6,
       "texto": "Totais",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "retangulo",
       "x": 100,
       "y": 3,
       "largura": 90,
       "altura": 41,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 102,
       "y": 4,
       "largura": 46,
       "altura": 5,
       "texto": "Receitas",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 148,
       "y": 4,
       "largura": 40,
       "altura": 5,
       "texto": "[RECEITAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 102,
       "y": 9,
       "largura": 46,
       "altura": 5,
       "texto": "Estornos",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 148,
       "y": 9,
       "largura": 40,
       "altura": 5,
       "texto": "[ESTORNOS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 102,
       "y": 14,
       "largura": 46,
       "altura": 5,
       "texto": "Despesas",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 148,
       "y": 14,
       "largura": 40,
       "altura": 5,
       "texto": "[DESPESAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 102,
       "y": 19,
       "largura": 46,
       "altura": 5,
       "texto": "Sangrias",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 148,
       "y": 19,
       "largura": 40,
       "altura": 5,
       "texto": "[SANGRIAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 102,
       "y": 24,
       "largura": 46,
       "altura": 5,
       "texto": "Fundo de troco",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 148,
       "y": 24,
       "largura": 40,
       "altura": 5,
       "texto": "[TROCO]",
       "fonte": {
)LRF"
R"LRF(        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 102,
       "y": 29,
       "largura": 46,
       "altura": 5,
       "texto": "Saldo",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 148,
       "y": 29,
       "largura": 40,
       "altura": 5,
       "texto": "[SALDO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 102,
       "y": 34,
       "largura": 46,
       "altura": 5,
       "texto": "Em caixa",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 148,
       "y": 34,
       "largura": 40,
       "altura": 5,
       "texto": "[EMCAIXA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_pagina",
     "altura": 7,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 95.0,
       "altura": 5,
       "texto": "Balvex",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 95.0,
       "y": 2,
       "largura": 95.0,
       "altura": 5,
       "texto": "Página [PAGINA] de [TOTAL_PAGINAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    }
   ]
  }
 ]
}
)LRF";

// The single band is one payment slip, repeated over DataSet, with no page header or footer. Its
// height sets how many fit: 297 less two margins of 10 leaves 277, so four slips of 68 take 272,
// while a height of 70 would need 280 and leave room for three. The frame covers y 2 to 64, which
// leaves a gap of 6 between slips for cutting. The line at x 55 parts the stub from the customer's
// side, and several fields are printed on both. [MULTA] and [JUROS] are percentages here; the
// amounts are [MULTA_CALC] and [JUROS_CALC].
const char* const kModeloCarne =
R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Carnê",
 "paginas": [
  {
   "nome": "Pagina1",
   "largura": 210,
   "altura": 297,
   "margens": {
    "esquerda": 10,
    "direita": 10,
    "topo": 10,
    "base": 10
   },
   "bandas": [
    {
     "tipo": "dados",
     "altura": 68,
     "dataset": "DataSet",
     "objetos": [
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 62,
       "espessura": 0.3
      },
      {
       "tipo": "linha",
       "x": 55,
       "y": 2,
       "largura": 0,
       "altura": 62,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 2,
       "y": 3,
       "largura": 51,
       "altura": 5,
       "texto": "[EMISSOR_FANTASIA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 2,
       "y": 9,
       "largura": 51,
       "altura": 5,
       "texto": "Parcela: [PARCELA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 2,
       "y": 14,
       "largura": 51,
       "altura": 5,
       "texto": "Vencimento: [VENCIMENTO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 2,
       "y": 19,
       "largura": 51,
       "altura": 5,
       "texto": "Valor: [VALOR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 2,
       "y": 24,
       "largura": 51,
       "altura": 5,
       "texto": "Total: [TOTAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 2,
       "y": 31,
       "largura": 51,
       "altura": 5,
       "texto": "Cliente: [ID_CLI]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 2,
       "y": 36,
       "largura": 51,
       "altura": 5,
       "texto": "[RAZAO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 2,
       "y": 47,
       "largura": 51,
       "altura": 5,
       "texto": "Pago em ____/____/______",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 2,
       "y": 56,
       "largura": 51,
       "altura": 5,
       "texto": "Canhoto do emitente",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 57,
       "y": 3,
       "largura": 85,
       "altura": 6,
       "texto": "[EMISSOR_FANTASIA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 11,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 142,
       "y": 3,
       "largura": 46,
       "altura": 6,
       "texto": "[EMISSOR_DOC]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 57,
       "y": 9,
       "largura": 131,
       "altura": 5,
       "texto": "[EMISSOR_LOGR], [EMISSOR_NUM] - [EMISSOR_BAIRRO] - [EMISSOR_MUNIC]/[EMISSOR_UF]   Fone: [EMISSOR_FONE]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "linha",
       "x": 55,
       "y": 15,
       "largura": 135,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 57,
       "y": 16,
       "largura": 26,
       "altura": 4,
       "texto": "Parcela",
       "fonte": {
        "nome": "Arial",
        "tamanho": 6,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 57,
       "y": 20,
       "largura": 26,
       "altura": 6,
       "texto": "[PARCELA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "linha",
       "x": 85,
       "y": 15,
       "largura": 0,
       "altura": 12,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 87,
       "y": 16,
       "largura": 24,
       "altura": 4,
       "texto": "Emissão",
       "fonte": {
        "nome": "Arial",
        "tamanho": 6,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 87,
       "y": 20,
       "largura": 24,
       "altura": 6,
       "texto": "[EMISSAO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "linha",
       "x": 113,
       "y": 15,
       "largura": 0,
       "altura": 12,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 115,
       "y": 16,
       "largura": 28,
       "altura": 4,
       "texto": "Vencimento",
       "fonte": {
        "nome": "Arial",
        "tamanho": 6,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 115,
       "y": 20,
       "largura": 28,
       "altura": 6,
       "texto": "[VENCIMENTO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "linha",
       "x": 145,
       "y": 15,
       "largura": 0,
       "altura": 12,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 147,
       "y": 16,
       "largura": 41,
       "altura": 4,
       "texto": "Valor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 6,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 147,
       "y": 20,
       "largura": 41,
       "altura": 6,
       "texto": "[VALOR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "linha",
       "x": 190,
       "y": 15,
       "largura": 0,
       "altura": 12,
       "espessura": 0.2
      },
      {
       "tipo": "linha",
       "x": 55,
       "y": 27,
       "largura": 135,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 57,
       "y": 28,
       "largura": 40,
       "altura": 5,
       "texto": "Multa: [MULTA_CALC]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 97,
       "y": 28,
       "largura": 40,
       "altura": 5,
       "texto": "Juros: [JUROS_CALC]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 137,
       "y": 28,
       "largura": 51,
       "altura": 5,
       "texto": "Total a pagar: [TOTAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 57,
       "y": 33,
       "largura": 131,
       "altura": 5,
       "texto": "Após o vencimento: multa de [MULTA]% e juros de [JUROS]% ao mês.",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "linha",
       "x": 55,
       "y": 39,
       "largura": 135,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 57,
       "y": 40,
       "largura": 131,
       "altura": 5,
       "texto": "Cliente: [ID_CLI] - [RAZAO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 57,
       "y": 45,
       "largura": 131,
       "altura": 5,
       "texto": "CPF/CNPJ: [DOC]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "linha",
       "x": 115,
       "y": 58,
       "largura": 71,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 115,
       "y": 58,
       "largura": 71,
       "altura": 5,
       "texto": "Recebido por",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      }
     ]
    }
   ]
  }
 ]
}
)LRF";

// Rows are grouped by supplier through the condition [COD_FORN]. Where a group breaks on a change
// of that value, the data must arrive with each supplier's rows together, or one supplier would
// get several headers and subtotals. The layout does no sums: [FORN_ITENS] and [FORN_CUSTO] for
// the group and [GERAL_ITENS] and [GERAL_CUSTO] for the summary are plain names to be supplied.
// The cells carry no format suffix either, so the layout asks for no number formatting. Columns
// leave gaps of 2 and end at 189 of the 190 available (171 + 18), which leaves no room for another
// without narrowing one.
const char* const kModeloCompras =
R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Lista de Compras",
 "paginas": [
  {
   "nome": "Pagina1",
   "largura": 210,
   "altura": 297,
   "margens": {
    "esquerda": 10,
    "direita": 10,
    "topo": 10,
    "base": 10
   },
   "bandas": [
    {
     "tipo": "cabecalho_pagina",
     "altura": 22,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 0,
       "largura": 114.0,
       "altura": 5,
       "texto": "[EMISSOR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 114.0,
       "y": 0,
       "largura": 76.0,
       "altura": 5,
       "texto": "Emitido em [EMISSAO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 5,
       "largura": 190,
       "altura": 8,
       "texto": "[TITULO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 14,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 13,
       "largura": 95.0,
       "altura": 5,
       "texto": "[SITUACAO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 95.0,
       "y": 13,
       "largura": 95.0,
       "altura": 5,
       "texto": "[FILTRO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "linha",
       "x": 0,
       "y": 19.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.3
      }
     ]
    },
    {
     "tipo": "cabecalho_colunas",
     "altura": 7,
     "objetos": [
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 6,
       "espessura": 0.2,
       "fundo": "#D9D9D9"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 22,
       "altura": 6,
       "texto": "Código",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 25,
       "y": 0,
       "largura": 74,
       "altura": 6,
       "texto": "Descrição",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 101,
       "y": 0,
       "largura": 10,
       "altura": 6,
       "texto": "Unid",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 113,
       "y": 0,
       "largura": 16,
       "altura": 6,
       "texto": "Custo",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 131,
       "y": 0,
       "largura": 18,
       "altura": 6,
       "texto": "Estoque",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 151,
       "y": 0,
       "largura": 18,
       "altura": 6,
       "texto": "Mínimo",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 171,
       "y": 0,
       "largura": 18,
       "altura": 6,
       "texto": "Repor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "cabecalho_grupo",
     "altura": 7,
     "condicao": "[COD_FORN]",
     "objetos": [
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 6,
       "espessura": 0.1,
       "fundo": "#EFEFEF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 1,
       "largura": 188,
       "altura": 6,
       "texto": "Fornecedor: [COD_FORN] - [FORNECEDOR]     [DOC]     Fone: [TELEFONE]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 5,
     "dataset": "DataSet",
     "objetos": [
      {
       "tipo": "forma",
       "nome": "ShapeZebra",
       "forma": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 5,
       "espessura": 0,
       "fundo": "#FFFFFF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 22,
       "altura": 5,
       "texto": "[CODIGO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 25,
       "y": 0,
       "largura": 74,
       "altura": 5,
       "texto": "[DESCR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 101,
       "y": 0,
       "largura": 10,
       "altura": 5,
       "texto": "[UNID]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 113,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[CUSTO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 131,
       "y": 0,
       "largura": 18,
       "altura": 5,
       "texto": "[ESTOQUE]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 151,
       "y": 0,
       "largura": 18,
       "altura": 5,
       "texto": "[MINIMO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 171,
       "y": 0,
       "largura": 18,
       "altura": 5,
       "texto": "[REPOR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_grupo",
     "altura": 8,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 0.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 5,
       "texto": "Itens: [FORN_ITENS]     Custo da reposição: R$ [FORN_CUSTO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "sumario",
     "altura": 10,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 0,
       "espessura": 0.4
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 3,
       "largura": 190,
       "altura": 6,
       "texto": "Total geral     Itens: [GERAL_ITENS]     Custo da reposição: R$ [GERAL_CUSTO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_pagina",
     "altura": 7,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 95.0,
       "altura": 5,
       "texto": "Balvex",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 95.0,
       "y": 2,
       "largura": 95.0,
       "altura": 5,
       "texto": "Página [PAGINA] de [TOTAL_PAGINAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    }
   ]
  }
 ]
}
)LRF";

// Unlike the other layouts, the summary here asks for its own totals, with [CONTAGEM] and
// [SOMA(...)] over the rows. The names inside SOMA must stay equal to the fields of the row band,
// VALOR, DETALHES and TOTAL, so renaming a field means changing both places. Rows use the suffix
// :valor and sums use :moeda, with no literal R$ before them as other layouts have. The two
// summary texts share one line, 0 to 60 and 60 to 190, so a wider count would run into the totals.
// A page holding header, headings and footer has 277 - 14 - 7 - 7 = 249 left, room for 49 rows of
// 5.
const char* const kModeloContasPagar =
R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Contas a Pagar",
 "paginas": [
  {
   "nome": "Pagina1",
   "largura": 210,
   "altura": 297,
   "margens": {
    "esquerda": 10,
    "direita": 10,
    "topo": 10,
    "base": 10
   },
   "bandas": [
    {
     "tipo": "cabecalho_pagina",
     "altura": 14,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 0,
       "largura": 120,
       "altura": 8,
       "texto": "Contas a Pagar",
       "fonte": {
        "nome": "Arial",
        "tamanho": 14,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "base"
      },
      {
       "tipo": "texto",
       "x": 120,
       "y": 0,
       "largura": 70,
       "altura": 8,
       "texto": "Emitido em [DATA_ATUAL] às [HORA_ATUAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "base"
      },
      {
       "tipo": "linha",
       "x": 0,
       "y": 10,
       "largura": 190,
       "altura": 0,
       "espessura": 0.3
      }
     ]
    },
    {
     "tipo": "cabecalho_colunas",
     "altura": 7,
     "objetos": [
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 6,
       "espessura": 0.2,
       "fundo": "#D9D9D9"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 20,
       "altura": 6,
       "texto": "Vencimento",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 23,
       "y": 0,
       "largura": 12,
       "altura": 6,
       "texto": "Nº",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 37,
       "y": 0,
       "largura": 82,
       "altura": 6,
       "texto": "Descrição",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 121,
       "y": 0,
       "largura": 20,
       "altura": 6,
       "texto": "Valor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 143,
       "y": 0,
       "largura": 22,
       "altura": 6,
       "texto": "Detalhes",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 167,
       "y": 0,
       "largura": 22,
       "altura": 6,
       "texto": "Total",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 5,
     "dataset": "DataSet",
     "objetos": [
      {
       "tipo": "forma",
       "nome": "ShapeZebra",
       "forma": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 5,
       "espessura": 0,
       "fundo": "#FFFFFF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 20,
       "altura": 5,
       "texto": "[VENCIMENTO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 23,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[ID]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 37,
       "y": 0,
       "largura": 82,
       "altura": 5,
       "texto": "[DESCR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 121,
       "y": 0,
       "largura": 20,
       "altura": 5,
       "texto": "[VALOR:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 143,
       "y": 0,
       "largura": 22,
       "altura": 5,
       "texto": "[DETALHES:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 167,
       "y": 0,
       "largura": 22,
       "altura": 5,
       "texto": "[TOTAL:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "sumario",
     "altura": 10,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 0,
       "espessura": 0.4
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 3,
       "largura": 60,
       "altura": 6,
       "texto": "Contas: [CONTAGEM]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 60,
       "y": 3,
       "largura": 130,
       "altura": 6,
       "texto": "Valor: [SOMA(VALOR):moeda]     Detalhes: [SOMA(DETALHES):moeda]     Total: [SOMA(TOTAL):moeda]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_pagina",
     "altura": 7,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 95.0,
       "altura": 5,
       "texto": "Balvex",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 95.0,
       "y": 2,
       "largura": 95.0,
       "altura": 5,
       "texto": "Página [PAGINA] de [TOTAL_PAGINAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    }
   ]
  }
 ]
}
)LRF";

// One flat list with no group bands, so the order of the rows is wholly that of DataSet.
// [GERAL_LOTES] and [GERAL_VENCIDOS] are supplied from outside, and the label ties the second to
// the current day, so it has to be worked out when the report is issued. [VENDA] stands beside
// [CUSTO] as a value column here, while in the instalment and detailed sales layouts the same name
// is the sale number. Nine columns use up the width, ending at 175 + 14 = 189. A page holding
// header, headings and footer has 277 - 22 - 7 - 7 = 241 left, room for 48 rows of 5.
const char* const kModeloLotes =
R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Lotes de Produtos",
 "paginas": [
  {
   "nome": "Pagina1",
   "largura": 210,
   "altura": 297,
   "margens": {
    "esquerda": 10,
    "direita": 10,
    "topo": 10,
    "base": 10
   },
   "bandas": [
    {
     "tipo": "cabecalho_pagina",
     "altura": 22,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 0,
       "largura": 114.0,
       "altura": 5,
       "texto": "[EMISSOR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 114.0,
       "y": 0,
       "largura": 76.0,
       "altura": 5,
       "texto": "Emitido em [EMISSAO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 5,
       "largura": 190,
       "altura": 8,
       "texto": "[TITULO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 14,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 13,
       "largura": 95.0,
       "altura": 5,
       "texto": "[SITUACAO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 95.0,
       "y": 13,
       "largura": 95.0,
       "altura": 5,
       "texto": "[FILTRO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "linha",
       "x": 0,
       "y": 19.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.3
      }
     ]
    },
    {
     "tipo": "cabecalho_colunas",
     "altura": 7,
     "objetos": [
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 6,
       "espessura": 0.2,
       "fundo": "#D9D9D9"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 18,
       "altura": 6,
       "texto": "Código",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 21,
       "y": 0,
       "largura": 50,
       "altura": 6,
       "texto": "Descrição",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 73,
       "y": 0,
       "largura": 8,
       "altura": 6,
       "texto": "Unid",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 83,
       "y": 0,
       "largura": 18,
       "altura": 6,
       "texto": "Lote",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 103,
       "y": 0,
       "largura": 16,
       "altura": 6,
       "texto": "Entrada",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 121,
       "y": 0,
       "largura": 16,
       "altura": 6,
       "texto": "Validade",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 139,
       "y": 0,
       "largura": 18,
       "altura": 6,
       "texto": "Estoque",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 159,
       "y": 0,
       "largura": 14,
       "altura": 6,
       "texto": "Custo",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 175,
       "y": 0,
       "largura": 14,
       "altura": 6,
       "texto": "Venda",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 5,
     "dataset": "DataSet",
     "objetos": [
      {
       "tipo": "forma",
       "nome": "ShapeZebra",
       "forma": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 5,
       "espessura": 0,
       "fundo": "#FFFFFF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 18,
       "altura": 5,
       "texto": "[CODIGO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 21,
       "y": 0,
       "largura": 50,
       "altura": 5,
       "texto": "[DESCR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 73,
       "y": 0,
       "largura": 8,
       "altura": 5,
       "texto": "[UNID]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 83,
       "y": 0,
       "largura": 18,
       "altura": 5,
       "texto": "[LOTE]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 103,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[ENTRADA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 121,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[VALIDADE]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 139,
       "y": 0,
       "largura": 18,
       "altura": 5,
       "texto": "[ESTOQUE]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 159,
       "y": 0,
       "largura": 14,
       "altura": 5,
       "texto": "[CUSTO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 175,
       "y": 0,
       "largura": 14,
       "altura": 5,
       "texto": "[VENDA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "sumario",
     "altura": 10,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 0,
       "espessura": 0.4
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 3,
       "largura": 190,
       "altura": 6,
       "texto": "Lotes: [GERAL_LOTES]     Vencidos até hoje: [GERAL_VENCIDOS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_pagina",
     "altura": 7,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 95.0,
       "altura": 5,
       "texto": "Balvex",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 95.0,
       "y": 2,
       "largura": 95.0,
       "altura": 5,
       "texto": "Página [PAGINA] de [TOTAL_PAGINAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    }
   ]
  }
 ]
}
)LRF";

// Landscape is expressed only by swapping the page sizes, 297 wide by 210 high; there is no
// separate orientation key. The usable width becomes 277, so full-width lines, frames and the row
// background use 277 instead of 190, and the header halves are 138.5 each. The top line is split
// 166.2 and 110.80000000000001, which together make 277. A page holding header, headings and
// footer has 190 - 22 - 7 - 7 = 154 left, room for 30 rows of 5. The column headed Total prints
// [FINAL], and [JUROS] and [MULTA] are row amounts here, not the percentages of the payment slip.
const char* const kModeloParcelasReceber =
R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Parcelas a Receber",
 "paginas": [
  {
   "nome": "Pagina1",
   "largura": 297,
   "altura": 210,
   "margens": {
    "esquerda": 10,
    "direita": 10,
    "topo": 10,
    "base": 10
   },
   "bandas": [
    {
     "tipo": "cabecalho_pagina",
     "altura": 22,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 0,
       "largura": 166.2,
       "altura": 5,
       "texto": "[EMISSOR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 166.2,
       "y": 0,
       "largura": 110.80000000000001,
       "altura": 5,
       "texto": "Emitido em [EMISSAO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 5,
       "largura": 277,
       "altura": 8,
       "texto": "[TITULO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 14,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 13,
       "largura": 138.5,
       "altura": 5,
       "texto": "[LIMITE]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 138.5,
       "y": 13,
       "largura": 138.5,
       "altura": 5,
       "texto": "[FILTRO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "linha",
       "x": 0,
       "y": 19.5,
       "largura": 277,
       "altura": 0,
       "espessura": 0.3
      }
     ]
    },
    {
     "tipo": "cabecalho_colunas",
     "altura": 7,
     "objetos": [
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 277,
       "altura": 6,
       "espessura": 0.2,
       "fundo": "#D9D9D9"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 18,
       "altura": 6,
       "texto": "Vencimento",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 21,
       "y": 0,
       "largura": 68,
       "altura": 6,
       "texto": "Cliente",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 91,
       "y": 0,
       "largura": 12,
       "altura": 6,
       "texto": "Venda",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 105,
       "y": 0,
       "largura": 18,
       "altura": 6,
       "texto": "Compra",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 125,
       "y": 0,
       "largura": 18,
       "altura": 6,
       "texto": "Parcela",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 145,
       "y": 0,
       "largura": 12,
       "altura": 6,
       "texto": "Atraso",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 159,
       "y": 0,
       "largura": 18,
       "altura": 6,
       "texto": "Valor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 179,
       "y": 0,
       "largura": 18,
       "altura": 6,
       "texto": "Pago",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 199,
       "y": 0,
       "largura": 18,
       "altura": 6,
       "texto": "Saldo",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 219,
       "y": 0,
       "largura": 16,
       "altura": 6,
       "texto": "Juros",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 237,
       "y": 0,
       "largura": 16,
       "altura": 6,
       "texto": "Multa",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 255,
       "y": 0,
       "largura": 21,
       "altura": 6,
       "texto": "Total",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 5,
     "dataset": "DataSet",
     "objetos": [
      {
       "tipo": "forma",
       "nome": "ShapeZebra",
       "forma": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 277,
       "altura": 5,
       "espessura": 0,
       "fundo": "#FFFFFF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 18,
       "altura": 5,
       "texto": "[VENCIMENTO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 21,
       "y": 0,
       "largura": 68,
       "altura": 5,
       "texto": "[COD_CLI] - [CLIENTE]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 91,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[VENDA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 105,
       "y": 0,
       "largura": 18,
       "altura": 5,
       "texto": "[DATA_COMPRA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 125,
       "y": 0,
       "largura": 18,
       "altura": 5,
       "texto": "[PARCELA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 145,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[ATRASO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 159,
       "y": 0,
       "largura": 18,
       "altura": 5,
       "texto": "[VALOR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 179,
       "y": 0,
       "largura": 18,
       "altura": 5,
       "texto": "[PAGO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 199,
       "y": 0,
       "largura": 18,
       "altura": 5,
       "texto": "[SALDO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 219,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[JUROS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 237,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[MULTA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 255,
       "y": 0,
       "largura": 21,
       "altura": 5,
       "texto": "[FINAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "sumario",
     "altura": 10,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 2,
       "largura": 277,
       "altura": 0,
       "espessura": 0.4
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 3,
       "largura": 277,
       "altura": 6,
       "texto": "Parcelas: [GERAL_PARCELAS]     Clientes: [GERAL_CLIENTES]     Saldo: R$ [GERAL_SALDO]     Juros: R$ [GERAL_JUROS]     Multa: R$ [GERAL_MULTA]     Total: R$ [GERAL_FINAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_pagina",
     "altura": 7,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 1,
       "largura": 277,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 138.5,
       "altura": 5,
       "texto": "Balvex",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 138.5,
       "y": 2,
       "largura": 138.5,
       "altura": 5,
       "texto": "Página [PAGINA] de [TOTAL_PAGINAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    }
   ]
  }
 ]
}
)LRF";

// Uses the same row fields and the same [GERAL_...] summary as the plain instalment list, but
// prints the customer once, in a group header keyed on [COD_CLI]. Taking the 68 wide customer
// column out of the rows gives the money columns 24 instead of 16 or 18. The data must also supply
// the [CLI_...] subtotals and, where groups break on a change of value, must keep each customer's
// rows together; sorting by due date alone would scatter them. A field renamed here has to be
// renamed in the plain list too. The text is joined from two literals, cut inside the last footer
// object.
const char* const kModeloParcelasReceberCliente =
R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Parcelas a Receber por Cliente",
 "paginas": [
  {
   "nome": "Pagina1",
   "largura": 297,
   "altura": 210,
   "margens": {
    "esquerda": 10,
    "direita": 10,
    "topo": 10,
    "base": 10
   },
   "bandas": [
    {
     "tipo": "cabecalho_pagina",
     "altura": 22,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 0,
       "largura": 166.2,
       "altura": 5,
       "texto": "[EMISSOR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 166.2,
       "y": 0,
       "largura": 110.80000000000001,
       "altura": 5,
       "texto": "Emitido em [EMISSAO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 5,
       "largura": 277,
       "altura": 8,
       "texto": "[TITULO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 14,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 13,
       "largura": 138.5,
       "altura": 5,
       "texto": "[LIMITE]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 138.5,
       "y": 13,
       "largura": 138.5,
       "altura": 5,
       "texto": "[FILTRO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "linha",
       "x": 0,
       "y": 19.5,
       "largura": 277,
       "altura": 0,
       "espessura": 0.3
      }
     ]
    },
    {
     "tipo": "cabecalho_colunas",
     "altura": 7,
     "objetos": [
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 277,
       "altura": 6,
       "espessura": 0.2,
       "fundo": "#D9D9D9"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 20,
       "altura": 6,
       "texto": "Vencimento",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 23,
       "y": 0,
       "largura": 14,
       "altura": 6,
       "texto": "Venda",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 39,
       "y": 0,
       "largura": 20,
       "altura": 6,
       "texto": "Compra",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 61,
       "y": 0,
       "largura": 38,
       "altura": 6,
       "texto": "Parcela",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 101,
       "y": 0,
       "largura": 14,
       "altura": 6,
       "texto": "Atraso",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 117,
       "y": 0,
       "largura": 24,
       "altura": 6,
       "texto": "Valor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 143,
       "y": 0,
       "largura": 24,
       "altura": 6,
       "texto": "Pago",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 169,
       "y": 0,
       "largura": 24,
       "altura": 6,
       "texto": "Saldo",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 195,
       "y": 0,
       "largura": 24,
       "altura": 6,
       "texto": "Juros",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 221,
       "y": 0,
       "largura": 24,
       "altura": 6,
       "texto": "Multa",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 247,
       "y": 0,
       "largura": 29,
       "altura": 6,
       "texto": "Total",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "cabecalho_grupo",
     "altura": 7,
     "condicao": "[COD_CLI]",
     "objetos": [
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 1,
       "largura": 277,
       "altura": 6,
       "espessura": 0.1,
       "fundo": "#EFEFEF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 1,
       "largura": 275,
       "altura": 6,
       "texto": "Cliente: [COD_CLI] - [CLIENTE]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 5,
     "dataset": "DataSet",
     "objetos": [
      {
       "tipo": "forma",
       "nome": "ShapeZebra",
       "forma": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 277,
       "altura": 5,
       "espessura": 0,
       "fundo": "#FFFFFF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 20,
       "altura": 5,
       "texto": "[VENCIMENTO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 23,
       "y": 0,
       "largura": 14,
       "altura": 5,
       "texto": "[VENDA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 39,
       "y": 0,
       "largura": 20,
       "altura": 5,
       "texto": "[DATA_COMPRA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 61,
       "y": 0,
       "largura": 38,
       "altura": 5,
       "texto": "[PARCELA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 101,
       "y": 0,
       "largura": 14,
       "altura": 5,
       "texto": "[ATRASO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 117,
       "y": 0,
       "largura": 24,
       "altura": 5,
       "texto": "[VALOR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 143,
       "y": 0,
       "largura": 24,
       "altura": 5,
       "texto": "[PAGO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 169,
       "y": 0,
       "largura": 24,
       "altura": 5,
       "texto": "[SALDO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 195,
       "y": 0,
       "largura": 24,
       "altura": 5,
       "texto": "[JUROS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 221,
       "y": 0,
       "largura": 24,
       "altura": 5,
       "texto": "[MULTA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 247,
       "y": 0,
       "largura": 29,
       "altura": 5,
       "texto": "[FINAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_grupo",
     "altura": 8,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 0.5,
       "largura": 277,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 1,
       "largura": 277,
       "altura": 5,
       "texto": "Parcelas: [CLI_PARCELAS]     Saldo: R$ [CLI_SALDO]     Juros: R$ [CLI_JUROS]     Multa: R$ [CLI_MULTA]     Total do cliente: R$ [CLI_FINAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "sumario",
     "altura": 10,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 2,
       "largura": 277,
       "altura": 0,
       "espessura": 0.4
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 3,
       "largura": 277,
       "altura": 6,
       "texto": "Parcelas: [GERAL_PARCELAS]     Clientes: [GERAL_CLIENTES]     Saldo: R$ [GERAL_SALDO]     Juros: R$ [GERAL_JUROS]     Multa: R$ [GERAL_MULTA]     Total: R$ [GERAL_FINAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_pagina",
     "altura": 7,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 1,
       "largura": 277,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 138.5,
       "altura": 5,
       "texto": "Balvex",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 138.5,
       "y": 2,
       "largura": 138.5,
       "altura": 5,
       "texto": "Página [PAGINA] de [TOTAL_PAGINAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "direita",
)LRF"
R"LRF(       "vertical": "meio"
      }
     ]
    }
   ]
  }
 ]
}
)LRF";

// Three datasets are printed in turn: BufItens, BufParcelas and BufPagamentos. The heading bands
// of the last two carry se_houver with the dataset's name, which ties the heading to there being
// rows, as for a cash sale without instalments; the name must equal the dataset of the band that
// follows. The Itens heading has no such condition. Case matters when editing names:
// [RESTANTE:valor] and [TROCO:valor] are row fields, while [Restante] and [Troco] are sale totals
// in the summary box. [QTD:valor4] uses another format than the money cells. Two literals are
// joined, cut inside the last instalment cell.
const char* const kModeloVenda =
R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Venda",
 "paginas": [
  {
   "nome": "Pagina1",
   "largura": 210,
   "altura": 297,
   "margens": {
    "esquerda": 10,
    "direita": 10,
    "topo": 10,
    "base": 10
   },
   "bandas": [
    {
     "tipo": "cabecalho_pagina",
     "altura": 24,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 0,
       "largura": 120,
       "altura": 8,
       "texto": "Venda Nº [Numero]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 14,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "base"
      },
      {
       "tipo": "texto",
       "x": 120,
       "y": 0,
       "largura": 70,
       "altura": 8,
       "texto": "Emitido em [DATA_ATUAL] às [HORA_ATUAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "base"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 9,
       "largura": 120,
       "altura": 5,
       "texto": "Data: [DataVenda]  [HoraVenda]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 120,
       "y": 9,
       "largura": 70,
       "altura": 5,
       "texto": "Tipo: [TipoVenda]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 14,
       "largura": 190,
       "altura": 5,
       "texto": "Cliente: [Cliente]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "linha",
       "x": 0,
       "y": 21,
       "largura": 190,
       "altura": 0,
       "espessura": 0.3
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 14,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 6,
       "texto": "Itens",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 8,
       "largura": 190,
       "altura": 6,
       "espessura": 0.2,
       "fundo": "#D9D9D9"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 8,
       "largura": 8,
       "altura": 6,
       "texto": "Seq",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 11,
       "y": 8,
       "largura": 20,
       "altura": 6,
       "texto": "Código",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 8,
       "largura": 66,
       "altura": 6,
       "texto": "Descrição",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 101,
       "y": 8,
       "largura": 26,
       "altura": 6,
       "texto": "Vendedor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 129,
       "y": 8,
       "largura": 14,
       "altura": 6,
       "texto": "Valor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 145,
       "y": 8,
       "largura": 12,
       "altura": 6,
       "texto": "Qtd",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 159,
       "y": 8,
       "largura": 12,
       "altura": 6,
       "texto": "Desconto",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 173,
       "y": 8,
       "largura": 16,
       "altura": 6,
       "texto": "Total",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 5,
     "dataset": "BufItens",
     "objetos": [
      {
       "tipo": "forma",
       "nome": "ShapeZebra",
       "forma": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 5,
       "espessura": 0,
       "fundo": "#FFFFFF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 8,
       "altura": 5,
       "texto": "[SEQ]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 11,
       "y": 0,
       "largura": 20,
       "altura": 5,
       "texto": "[CODIGO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 0,
       "largura": 66,
       "altura": 5,
       "texto": "[DESCR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 101,
       "y": 0,
       "largura": 26,
       "altura": 5,
       "texto": "[VENDEDOR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 129,
       "y": 0,
       "largura": 14,
       "altura": 5,
       "texto": "[VALOR:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 145,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[QTD:valor4]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 159,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[DESCONTO:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 173,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[TOTAL:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 14,
     "se_houver": "BufParcelas",
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 6,
       "texto": "Parcelas",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 8,
       "largura": 190,
       "altura": 6,
       "espessura": 0.2,
       "fundo": "#D9D9D9"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 8,
       "largura": 38,
       "altura": 6,
       "texto": "Parcela",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 41,
       "y": 8,
       "largura": 23,
       "altura": 6,
       "texto": "Lançamento",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 66,
       "y": 8,
       "largura": 23,
       "altura": 6,
       "texto": "Vencimento",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 91,
       "y": 8,
       "largura": 28,
       "altura": 6,
       "texto": "Valor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 121,
       "y": 8,
       "largura": 33,
       "altura": 6,
       "texto": "Pago",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 156,
       "y": 8,
       "largura": 33,
       "altura": 6,
       "texto": "Restante",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 5,
     "dataset": "BufParcelas",
     "objetos": [
      {
       "tipo": "forma",
       "nome": "ShapeZebra",
       "forma": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 5,
       "espessura": 0,
       "fundo": "#FFFFFF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 38,
       "altura": 5,
       "texto": "[DESCR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 41,
       "y": 0,
       "largura": 23,
       "altura": 5,
       "texto": "[DATA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 66,
       "y": 0,
       "largura": 23,
       "altura": 5,
       "texto": "[VENCIMENTO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 91,
       "y": 0,
       "largura": 28,
       "altura": 5,
       "texto": "[VALOR:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 121,
       "y": 0,
       "largura": 33,
       "altura": 5,
       "texto": "[PAGO:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
)LRF"
R"LRF(       "tipo": "texto",
       "x": 156,
       "y": 0,
       "largura": 33,
       "altura": 5,
       "texto": "[RESTANTE:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 14,
     "se_houver": "BufPagamentos",
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 6,
       "texto": "Pagamentos",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 8,
       "largura": 190,
       "altura": 6,
       "espessura": 0.2,
       "fundo": "#D9D9D9"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 8,
       "largura": 16,
       "altura": 6,
       "texto": "Data",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 19,
       "y": 8,
       "largura": 12,
       "altura": 6,
       "texto": "Hora",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 8,
       "largura": 42,
       "altura": 6,
       "texto": "Forma",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 77,
       "y": 8,
       "largura": 22,
       "altura": 6,
       "texto": "Bandeira",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 101,
       "y": 8,
       "largura": 20,
       "altura": 6,
       "texto": "Parcela",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 123,
       "y": 8,
       "largura": 18,
       "altura": 6,
       "texto": "Valor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 143,
       "y": 8,
       "largura": 14,
       "altura": 6,
       "texto": "Multa",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 159,
       "y": 8,
       "largura": 14,
       "altura": 6,
       "texto": "Juros",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 175,
       "y": 8,
       "largura": 14,
       "altura": 6,
       "texto": "Troco",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 5,
     "dataset": "BufPagamentos",
     "objetos": [
      {
       "tipo": "forma",
       "nome": "ShapeZebra",
       "forma": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 5,
       "espessura": 0,
       "fundo": "#FFFFFF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[DATA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 19,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[HORA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 0,
       "largura": 42,
       "altura": 5,
       "texto": "[FORMA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 77,
       "y": 0,
       "largura": 22,
       "altura": 5,
       "texto": "[BANDEIRA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 101,
       "y": 0,
       "largura": 20,
       "altura": 5,
       "texto": "[PARCELA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 123,
       "y": 0,
       "largura": 18,
       "altura": 5,
       "texto": "[VALOR:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 143,
       "y": 0,
       "largura": 14,
       "altura": 5,
       "texto": "[MULTA:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 159,
       "y": 0,
       "largura": 14,
       "altura": 5,
       "texto": "[JUROS:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 175,
       "y": 0,
       "largura": 14,
       "altura": 5,
       "texto": "[TROCO:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 32,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 3,
       "largura": 90,
       "altura": 6,
       "texto": "Resumo da venda",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "retangulo",
       "x": 100,
       "y": 3,
       "largura": 90,
       "altura": 26,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 102,
       "y": 4,
       "largura": 46,
       "altura": 5,
       "texto": "Valor total",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 148,
       "y": 4,
       "largura": 40,
       "altura": 5,
       "texto": "[ValorTotal]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 102,
       "y": 9,
       "largura": 46,
       "altura": 5,
       "texto": "Total pago",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 148,
       "y": 9,
       "largura": 40,
       "altura": 5,
       "texto": "[TotalPago]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 102,
       "y": 14,
       "largura": 46,
       "altura": 5,
       "texto": "Restante",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 148,
       "y": 14,
       "largura": 40,
       "altura": 5,
       "texto": "[Restante]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 102,
       "y": 19,
       "largura": 46,
       "altura": 5,
       "texto": "Troco",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 148,
       "y": 19,
       "largura": 40,
       "altura": 5,
       "texto": "[Troco]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_pagina",
     "altura": 7,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 95.0,
       "altura": 5,
       "texto": "Balvex",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 95.0,
       "y": 2,
       "largura": 95.0,
       "altura": 5,
       "texto": "Página [PAGINA] de [TOTAL_PAGINAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    }
   ]
  }
 ]
}
)LRF";

// One DataSet feeds both levels: a row is an item, and the sale's own data, [DATAHORA], [TIPO],
// [COD_CLI] and [CLIENTE], are printed in the group header keyed on [VENDA]. Rows of one sale
// therefore have to carry the same sale data and arrive together where groups break on a change of
// value. Subtotals [VENDA_ITENS], [VENDA_DESCONTO] and [VENDA_TOTAL] and the [GERAL_...] totals
// are supplied, not summed by the layout. The row total is named [TOTAL_ITEM], unlike
// [TOTAL:valor] in the single sale layout, so the two row bands can't be swapped as they stand.
const char* const kModeloVendasDetalhadas =
R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Vendas Detalhadas no Período",
 "paginas": [
  {
   "nome": "Pagina1",
   "largura": 210,
   "altura": 297,
   "margens": {
    "esquerda": 10,
    "direita": 10,
    "topo": 10,
    "base": 10
   },
   "bandas": [
    {
     "tipo": "cabecalho_pagina",
     "altura": 22,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 0,
       "largura": 114.0,
       "altura": 5,
       "texto": "[EMISSOR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 114.0,
       "y": 0,
       "largura": 76.0,
       "altura": 5,
       "texto": "Emitido em [EMISSAO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 5,
       "largura": 190,
       "altura": 8,
       "texto": "[TITULO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 14,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 13,
       "largura": 95.0,
       "altura": 5,
       "texto": "[PERIODO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 95.0,
       "y": 13,
       "largura": 95.0,
       "altura": 5,
       "texto": "[FILTRO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "linha",
       "x": 0,
       "y": 19.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.3
      }
     ]
    },
    {
     "tipo": "cabecalho_colunas",
     "altura": 7,
     "objetos": [
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 6,
       "espessura": 0.2,
       "fundo": "#D9D9D9"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 20,
       "altura": 6,
       "texto": "Código",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 23,
       "y": 0,
       "largura": 60,
       "altura": 6,
       "texto": "Descrição",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 85,
       "y": 0,
       "largura": 8,
       "altura": 6,
       "texto": "Unid",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 95,
       "y": 0,
       "largura": 28,
       "altura": 6,
       "texto": "Vendedor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 125,
       "y": 0,
       "largura": 16,
       "altura": 6,
       "texto": "Qtd",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 143,
       "y": 0,
       "largura": 14,
       "altura": 6,
       "texto": "Valor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 159,
       "y": 0,
       "largura": 12,
       "altura": 6,
       "texto": "Desconto",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 173,
       "y": 0,
       "largura": 16,
       "altura": 6,
       "texto": "Total",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "cabecalho_grupo",
     "altura": 7,
     "condicao": "[VENDA]",
     "objetos": [
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 6,
       "espessura": 0.1,
       "fundo": "#EFEFEF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 1,
       "largura": 188,
       "altura": 6,
       "texto": "Venda Nº [VENDA]     [DATAHORA]     [TIPO]     Cliente: [COD_CLI] - [CLIENTE]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 5,
     "dataset": "DataSet",
     "objetos": [
      {
       "tipo": "forma",
       "nome": "ShapeZebra",
       "forma": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 5,
       "espessura": 0,
       "fundo": "#FFFFFF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 20,
       "altura": 5,
       "texto": "[CODIGO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 23,
       "y": 0,
       "largura": 60,
       "altura": 5,
       "texto": "[DESCR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 85,
       "y": 0,
       "largura": 8,
       "altura": 5,
       "texto": "[UNID]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 95,
       "y": 0,
       "largura": 28,
       "altura": 5,
       "texto": "[VENDEDOR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 125,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[QTD]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 143,
       "y": 0,
       "largura": 14,
       "altura": 5,
       "texto": "[VALOR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 159,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[DESCONTO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 173,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[TOTAL_ITEM]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_grupo",
     "altura": 8,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 0.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 5,
       "texto": "Itens: [VENDA_ITENS]     Desconto: R$ [VENDA_DESCONTO]     Total da venda: R$ [VENDA_TOTAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "sumario",
     "altura": 10,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 0,
       "espessura": 0.4
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 3,
       "largura": 190,
       "altura": 6,
       "texto": "Vendas: [GERAL_VENDAS]     Itens: [GERAL_ITENS]     Descontos: R$ [GERAL_DESCONTO]     Total: R$ [GERAL_TOTAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_pagina",
     "altura": 7,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 95.0,
       "altura": 5,
       "texto": "Balvex",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 95.0,
       "y": 2,
       "largura": 95.0,
       "altura": 5,
       "texto": "Página [PAGINA] de [TOTAL_PAGINAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    }
   ]
  }
 ]
}
)LRF";

// The group header text ends in ([UNID])", so the characters )" occur inside the JSON. With a
// plain R"( literal the string would stop there; the LRF delimiter makes it run on to the real
// end, so it must be kept. Groups are keyed on [CODIGO], and description and unit are printed only
// in the group header, which leaves 98 for the customer in the rows. Where groups break on a
// change of value, rows must come ordered by product code; ordering by date would repeat the
// product headers. [PROD_...] subtotals and [GERAL_...] totals come ready made from the data.
const char* const kModeloVendidosProduto =
R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Produtos Vendidos por Período",
 "paginas": [
  {
   "nome": "Pagina1",
   "largura": 210,
   "altura": 297,
   "margens": {
    "esquerda": 10,
    "direita": 10,
    "topo": 10,
    "base": 10
   },
   "bandas": [
    {
     "tipo": "cabecalho_pagina",
     "altura": 22,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 0,
       "largura": 114.0,
       "altura": 5,
       "texto": "[EMISSOR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 114.0,
       "y": 0,
       "largura": 76.0,
       "altura": 5,
       "texto": "Emitido em [EMISSAO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 5,
       "largura": 190,
       "altura": 8,
       "texto": "[TITULO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 14,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 13,
       "largura": 95.0,
       "altura": 5,
       "texto": "[PERIODO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 95.0,
       "y": 13,
       "largura": 95.0,
       "altura": 5,
       "texto": "[FILTRO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "linha",
       "x": 0,
       "y": 19.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.3
      }
     ]
    },
    {
     "tipo": "cabecalho_colunas",
     "altura": 7,
     "objetos": [
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 6,
       "espessura": 0.2,
       "fundo": "#D9D9D9"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 26,
       "altura": 6,
       "texto": "Data/Hora",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 29,
       "y": 0,
       "largura": 98,
       "altura": 6,
       "texto": "Cliente",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 129,
       "y": 0,
       "largura": 18,
       "altura": 6,
       "texto": "Qtd",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 149,
       "y": 0,
       "largura": 18,
       "altura": 6,
       "texto": "Valor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 169,
       "y": 0,
       "largura": 20,
       "altura": 6,
       "texto": "Total",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "cabecalho_grupo",
     "altura": 7,
     "condicao": "[CODIGO]",
     "objetos": [
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 6,
       "espessura": 0.1,
       "fundo": "#EFEFEF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 1,
       "largura": 188,
       "altura": 6,
       "texto": "Produto: [CODIGO] - [DESCR] ([UNID])",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 5,
     "dataset": "DataSet",
     "objetos": [
      {
       "tipo": "forma",
       "nome": "ShapeZebra",
       "forma": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 5,
       "espessura": 0,
       "fundo": "#FFFFFF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 26,
       "altura": 5,
       "texto": "[DATAHORA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 29,
       "y": 0,
       "largura": 98,
       "altura": 5,
       "texto": "[COD_CLI] - [CLIENTE]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 129,
       "y": 0,
       "largura": 18,
       "altura": 5,
       "texto": "[QTD]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 149,
       "y": 0,
       "largura": 18,
       "altura": 5,
       "texto": "[VALOR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 169,
       "y": 0,
       "largura": 20,
       "altura": 5,
       "texto": "[TOTAL_ITEM]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_grupo",
     "altura": 8,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 0.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 5,
       "texto": "Vendas: [PROD_ITENS]     Quantidade: [PROD_QTD]     Total do produto: R$ [PROD_TOTAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "sumario",
     "altura": 10,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 0,
       "espessura": 0.4
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 3,
       "largura": 190,
       "altura": 6,
       "texto": "Total geral     Itens: [GERAL_ITENS]     Quantidade: [GERAL_QTD]     Total: R$ [GERAL_TOTAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_pagina",
     "altura": 7,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 95.0,
       "altura": 5,
       "texto": "Balvex",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 95.0,
       "y": 2,
       "largura": 95.0,
       "altura": 5,
       "texto": "Página [PAGINA] de [TOTAL_PAGINAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    }
   ]
  }
 ]
}
)LRF";

// Groups are keyed on [VENDEDOR], the same text that is printed in the header, not on a separate
// code. Two sellers whose text is equal can't be told apart by this condition, and one seller
// written in two ways counts as two values. As the seller is in the group header, rows have space
// for the sale number, the date and the product. A discount is shown for each row, but neither the
// group footer nor the summary has a discount total; both show items, quantity and total value.
// The columns end at 171 + 18 = 189, inside the 190 of usable width.
const char* const kModeloVendidosVendedor =
R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Itens Vendidos por Vendedor",
 "paginas": [
  {
   "nome": "Pagina1",
   "largura": 210,
   "altura": 297,
   "margens": {
    "esquerda": 10,
    "direita": 10,
    "topo": 10,
    "base": 10
   },
   "bandas": [
    {
     "tipo": "cabecalho_pagina",
     "altura": 22,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 0,
       "largura": 114.0,
       "altura": 5,
       "texto": "[EMISSOR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 10,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 114.0,
       "y": 0,
       "largura": 76.0,
       "altura": 5,
       "texto": "Emitido em [EMISSAO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 5,
       "largura": 190,
       "altura": 8,
       "texto": "[TITULO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 14,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 13,
       "largura": 95.0,
       "altura": 5,
       "texto": "[PERIODO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 95.0,
       "y": 13,
       "largura": 95.0,
       "altura": 5,
       "texto": "[FILTRO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "linha",
       "x": 0,
       "y": 19.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.3
      }
     ]
    },
    {
     "tipo": "cabecalho_colunas",
     "altura": 7,
     "objetos": [
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 6,
       "espessura": 0.2,
       "fundo": "#D9D9D9"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 12,
       "altura": 6,
       "texto": "Venda",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 15,
       "y": 0,
       "largura": 16,
       "altura": 6,
       "texto": "Data",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 0,
       "largura": 20,
       "altura": 6,
       "texto": "Código",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 55,
       "y": 0,
       "largura": 54,
       "altura": 6,
       "texto": "Descrição",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 111,
       "y": 0,
       "largura": 8,
       "altura": 6,
       "texto": "Unid",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 121,
       "y": 0,
       "largura": 16,
       "altura": 6,
       "texto": "Qtd",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 139,
       "y": 0,
       "largura": 14,
       "altura": 6,
       "texto": "Valor",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 155,
       "y": 0,
       "largura": 14,
       "altura": 6,
       "texto": "Desconto",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 171,
       "y": 0,
       "largura": 18,
       "altura": 6,
       "texto": "Total",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "cabecalho_grupo",
     "altura": 7,
     "condicao": "[VENDEDOR]",
     "objetos": [
      {
       "tipo": "retangulo",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 6,
       "espessura": 0.1,
       "fundo": "#EFEFEF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 1,
       "largura": 188,
       "altura": 6,
       "texto": "Vendedor: [VENDEDOR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "altura": 5,
     "dataset": "DataSet",
     "objetos": [
      {
       "tipo": "forma",
       "nome": "ShapeZebra",
       "forma": "retangulo",
       "x": 0,
       "y": 0,
       "largura": 190,
       "altura": 5,
       "espessura": 0,
       "fundo": "#FFFFFF"
      },
      {
       "tipo": "texto",
       "x": 1,
       "y": 0,
       "largura": 12,
       "altura": 5,
       "texto": "[VENDA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 15,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[DATA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 33,
       "y": 0,
       "largura": 20,
       "altura": 5,
       "texto": "[CODIGO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 55,
       "y": 0,
       "largura": 54,
       "altura": 5,
       "texto": "[DESCR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 111,
       "y": 0,
       "largura": 8,
       "altura": 5,
       "texto": "[UNID]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "centro",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 121,
       "y": 0,
       "largura": 16,
       "altura": 5,
       "texto": "[QTD]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 139,
       "y": 0,
       "largura": 14,
       "altura": 5,
       "texto": "[VALOR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 155,
       "y": 0,
       "largura": 14,
       "altura": 5,
       "texto": "[DESCONTO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 171,
       "y": 0,
       "largura": 18,
       "altura": 5,
       "texto": "[TOTAL_ITEM]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_grupo",
     "altura": 8,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 0.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 5,
       "texto": "Itens: [VEND_ITENS]     Quantidade: [VEND_QTD]     Total do vendedor: R$ [VEND_TOTAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "sumario",
     "altura": 10,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 0,
       "espessura": 0.4
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 3,
       "largura": 190,
       "altura": 6,
       "texto": "Total geral     Itens: [GERAL_ITENS]     Quantidade: [GERAL_QTD]     Total: R$ [GERAL_TOTAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 9,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_pagina",
     "altura": 7,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 0,
       "espessura": 0.2
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 95.0,
       "altura": 5,
       "texto": "Balvex",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 95.0,
       "y": 2,
       "largura": 95.0,
       "altura": 5,
       "texto": "Página [PAGINA] de [TOTAL_PAGINAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7,
        "negrito": false
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    }
   ]
  }
 ]
}
)LRF";

} // namespace

// Gives read-only access to the whole table; a caller looks for its report by file name in the
// entries, as there is no lookup function here. A new layout takes two steps: a constant in the
// namespace above and an entry in this list. A constant without an entry compiles but can't be
// reached from other files. The names are relative, with no folder, so the place where a file is
// read or written is the caller's concern.
const std::vector<TModeloRelatorioTexto>& ModelosRelatorioVendas()
{
    // As a function-level static, the vector is filled on the first call, so it is ready even if
    // that call comes from the start-up code of another source file, and C++11 makes this first
    // fill happen once even with several threads. Each entry gives the file name first and the
    // layout text second. Both are character strings, so check the order by eye when adding one,
    // as well as the pairing of name and constant: a wrong pair would print another report's
    // layout under that name. The literals themselves last for the whole run of the program.
    static const std::vector<TModeloRelatorioTexto> modelos = {
        {"balanco.lrf", kModeloBalanco},
        {"caixa_movimento.lrf", kModeloCaixaMovimento},
        {"carne.lrf", kModeloCarne},
        {"compras.lrf", kModeloCompras},
        {"contas_pagar.lrf", kModeloContasPagar},
        {"lotes.lrf", kModeloLotes},
        {"parcelas_receber.lrf", kModeloParcelasReceber},
        {"parcelas_receber_cliente.lrf", kModeloParcelasReceberCliente},
        {"venda.lrf", kModeloVenda},
        {"vendas_detalhadas.lrf", kModeloVendasDetalhadas},
        {"vendidos_produto.lrf", kModeloVendidosProduto},
        {"vendidos_vendedor.lrf", kModeloVendidosVendedor},
    };
    // Returns a reference, not a copy, so a caller that binds it to a const reference avoids
    // duplicating the vector. It stays usable until static objects are destroyed at program exit,
    // and being const it can't be changed by one caller under another.
    return modelos;
}
