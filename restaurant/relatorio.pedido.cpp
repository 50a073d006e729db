#include "restaurant/relatorio.pedido.h"

// Modelo da impressão do pedido e do orçamento (o mesmo de report/pedido.lrf
// do projeto): cabeçalho do emitente e do cliente, um item por linha e o total.
const char* const ModeloRelatorioPedido = R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Pedido",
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
     "tipo": "titulo",
     "altura": 52,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 0,
       "largura": 120,
       "altura": 7,
       "texto": "[EMISSOR_FANTASIA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 13,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 120,
       "y": 0,
       "largura": 70,
       "altura": 7,
       "texto": "[TITULO] Nº [NUMERO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 13,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 7,
       "largura": 120,
       "altura": 5,
       "texto": "[EMISSOR_DOC]",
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
       "y": 7,
       "largura": 70,
       "altura": 5,
       "texto": "Emissão: [EMISSAO]",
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
       "y": 12,
       "largura": 190,
       "altura": 5,
       "texto": "[EMISSOR_LOGR], [EMISSOR_NUM] - [EMISSOR_BAIRRO] - [EMISSOR_MUNIC]/[EMISSOR_UF]  Fone: [EMISSOR_FONE]",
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
       "y": 18,
       "largura": 190,
       "altura": 0,
       "cor": "#000000",
       "espessura": 0.3
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 20,
       "largura": 120,
       "altura": 5,
       "texto": "Data: [DATA] [HORA]",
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
       "y": 20,
       "largura": 70,
       "altura": 5,
       "texto": "Situação: [SITUACAO]",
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
       "x": 0,
       "y": 26,
       "largura": 190,
       "altura": 5,
       "texto": "Cliente: [CLIENTE]   [CLIENTE_DOC]",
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
       "x": 0,
       "y": 31,
       "largura": 190,
       "altura": 5,
       "texto": "Endereço: [CLIENTE_ENDER]",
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
       "x": 0,
       "y": 36,
       "largura": 120,
       "altura": 5,
       "texto": "Fone: [CLIENTE_FONE]",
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
       "y": 36,
       "largura": 70,
       "altura": 5,
       "texto": "Vendedor: [VENDEDOR]",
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
       "y": 43,
       "largura": 190,
       "altura": 0,
       "cor": "#000000",
       "espessura": 0.3
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 45,
       "largura": 10,
       "altura": 5,
       "texto": "Item",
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
       "x": 10,
       "y": 45,
       "largura": 30,
       "altura": 5,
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
       "x": 40,
       "y": 45,
       "largura": 80,
       "altura": 5,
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
       "x": 120,
       "y": 45,
       "largura": 22,
       "altura": 5,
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
       "x": 142,
       "y": 45,
       "largura": 24,
       "altura": 5,
       "texto": "Valor Un.",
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
       "x": 166,
       "y": 45,
       "largura": 24,
       "altura": 5,
       "texto": "Total",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "linha",
       "x": 0,
       "y": 51,
       "largura": 190,
       "altura": 0,
       "cor": "#000000",
       "espessura": 0.3
      }
     ]
    },
    {
     "tipo": "dados",
     "dataset": "DataSet",
     "altura": 5,
     "estica": true,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 0,
       "largura": 10,
       "altura": 5,
       "texto": "[ITEM]",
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
       "x": 10,
       "y": 0,
       "largura": 30,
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
       "x": 40,
       "y": 0,
       "largura": 80,
       "altura": 5,
       "texto": "[DESCR]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": false
       },
       "alinhamento": "esquerda",
       "vertical": "meio",
       "quebra": true,
       "estica": true
      },
      {
       "tipo": "texto",
       "x": 120,
       "y": 0,
       "largura": 22,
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
       "x": 142,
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
       "x": 166,
       "y": 0,
       "largura": 24,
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
     "tipo": "sumario",
     "altura": 14,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 0,
       "cor": "#000000",
       "espessura": 0.3
      },
      {
       "tipo": "texto",
       "x": 100,
       "y": 3,
       "largura": 90,
       "altura": 7,
       "texto": "Total: [TOTAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 12,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_pagina",
     "altura": 6,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 0,
       "largura": 190,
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
