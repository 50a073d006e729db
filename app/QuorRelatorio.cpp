/*
 * Loads report models from the program's report folder, fills them with data, shifts them by an
 * offset in millimetres and hands the prepared result to a viewer. The built-in models are JSON
 * texts compiled into the program; they are written to the folder when a requested one is missing,
 * and printing then reads the file, so a file already on disk takes precedence over the built-in
 * text. Every print goes through Carrega, which resets the shared Report object and installs the
 * callback that paints stripes and centres barcodes while the report is prepared. The free
 * functions work on one shared TImpressaoRelatorio, so its state carries over between calls.
 */
#include "app/QuorRelatorio.h"

#include "masterdata/relatorio.modelos.h"
#include "platform/PastaPrograma.h"
#include "pos/relatorio.modelos.h"
#include "restaurant/relatorio.pedido.h"
#include "platform/RelatorioVisualizador.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// Modelo da lista da auditoria (o mesmo de report/auditoria.lrf do projeto).
const char* const kModeloAuditoria = R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Auditoria",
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
     "altura": 12,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 0,
       "largura": 180,
       "altura": 8,
       "texto": "Auditoria",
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
       "x": 180,
       "y": 0,
       "largura": 97,
       "altura": 8,
       "texto": "Emitido em [DATA_ATUAL] às [HORA_ATUAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8
       },
       "alinhamento": "direita",
       "vertical": "base"
      },
      {
       "tipo": "linha",
       "x": 0,
       "y": 9.5,
       "largura": 277,
       "altura": 0,
       "espessura": 0.3
      }
     ]
    },
    {
     "tipo": "cabecalho_colunas",
     "altura": 6,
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
       "x": 0,
       "y": 0,
       "largura": 19,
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
       "y": 0,
       "largura": 15,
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
       "x": 34,
       "y": 0,
       "largura": 87,
       "altura": 6,
       "texto": "Identificação",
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
       "largura": 24,
       "altura": 6,
       "texto": "Tabela",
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
       "largura": 32,
       "altura": 6,
       "texto": "Campo",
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
       "x": 177,
       "y": 0,
       "largura": 40,
       "altura": 6,
       "texto": "Valor Antigo",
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
       "x": 217,
       "y": 0,
       "largura": 40,
       "altura": 6,
       "texto": "Valor Novo",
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
       "x": 257,
       "y": 0,
       "largura": 20,
       "altura": 6,
       "texto": "Usuário",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "dataset": "DataSet",
     "altura": 5.2,
     "estica": true,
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
       "fundo": "#FFFFFF",
       "estica": true
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 0.6,
       "largura": 19,
       "altura": 4.2,
       "texto": "[DATA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "centro",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 19,
       "y": 0.6,
       "largura": 15,
       "altura": 4.2,
       "texto": "[HORA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "centro",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 34,
       "y": 0.6,
       "largura": 87,
       "altura": 4.2,
       "texto": "[IDENTIFICACAO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "esquerda",
       "vertical": "topo",
       "quebra": true,
       "estica": true
      },
      {
       "tipo": "texto",
       "x": 121,
       "y": 0.6,
       "largura": 24,
       "altura": 4.2,
       "texto": "[TABELA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "centro",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 145,
       "y": 0.6,
       "largura": 32,
       "altura": 4.2,
       "texto": "[CAMPO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "centro",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 177,
       "y": 0.6,
       "largura": 40,
       "altura": 4.2,
       "texto": "[VALOR_ANTIGO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "esquerda",
       "vertical": "topo",
       "quebra": true,
       "estica": true
      },
      {
       "tipo": "texto",
       "x": 217,
       "y": 0.6,
       "largura": 40,
       "altura": 4.2,
       "texto": "[VALOR_NOVO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "esquerda",
       "vertical": "topo",
       "quebra": true,
       "estica": true
      },
      {
       "tipo": "texto",
       "x": 257,
       "y": 0.6,
       "largura": 20,
       "altura": 4.2,
       "texto": "[USUARIO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "centro",
       "vertical": "topo"
      }
     ]
    },
    {
     "tipo": "sumario",
     "altura": 8,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 1,
       "largura": 277,
       "altura": 0,
       "espessura": 0.3
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 277,
       "altura": 5,
       "texto": "Total de registros: [CONTAGEM]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_pagina",
     "altura": 5,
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
       "largura": 150,
       "altura": 4,
       "texto": "Balvex",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 177,
       "y": 1,
       "largura": 100,
       "altura": 4,
       "texto": "Página [PAGINA] de [TOTAL_PAGINAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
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

// Modelo da lista de clientes (o mesmo de report/clientes.lrf do projeto).
const char* const kModeloClientes = R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Clientes",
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
     "altura": 12,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 0,
       "largura": 110,
       "altura": 8,
       "texto": "Clientes",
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
       "x": 110,
       "y": 0,
       "largura": 80,
       "altura": 8,
       "texto": "Emitido em [DATA_ATUAL] às [HORA_ATUAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8
       },
       "alinhamento": "direita",
       "vertical": "base"
      },
      {
       "tipo": "linha",
       "x": 0,
       "y": 9.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.3
      }
     ]
    },
    {
     "tipo": "cabecalho_colunas",
     "altura": 6,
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
       "x": 0,
       "y": 0,
       "largura": 16,
       "altura": 6,
       "texto": "Código",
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
       "x": 16,
       "y": 0,
       "largura": 34,
       "altura": 6,
       "texto": "CPF/CNPJ",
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
       "x": 50,
       "y": 0,
       "largura": 76,
       "altura": 6,
       "texto": "Razão Social / Nome",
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
       "x": 126,
       "y": 0,
       "largura": 64,
       "altura": 6,
       "texto": "Nome Fantasia",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "dataset": "DataSet",
     "altura": 5.2,
     "estica": true,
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
       "fundo": "#FFFFFF",
       "estica": true
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 0.6,
       "largura": 16,
       "altura": 4.2,
       "texto": "[ID]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "centro",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 16,
       "y": 0.6,
       "largura": 34,
       "altura": 4.2,
       "texto": "[DOCUMENTO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "centro",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 50,
       "y": 0.6,
       "largura": 76,
       "altura": 4.2,
       "texto": "[RAZAO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "esquerda",
       "vertical": "topo",
       "quebra": true,
       "estica": true
      },
      {
       "tipo": "texto",
       "x": 126,
       "y": 0.6,
       "largura": 64,
       "altura": 4.2,
       "texto": "[FANTASIA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "esquerda",
       "vertical": "topo",
       "quebra": true,
       "estica": true
      }
     ]
    },
    {
     "tipo": "sumario",
     "altura": 8,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 0,
       "espessura": 0.3
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 5,
       "texto": "Total de clientes: [CONTAGEM]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_pagina",
     "altura": 5,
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
       "largura": 100,
       "altura": 4,
       "texto": "Balvex",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 90,
       "y": 1,
       "largura": 100,
       "altura": 4,
       "texto": "Página [PAGINA] de [TOTAL_PAGINAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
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

// Modelo da lista dos aniversariantes do mês (o mesmo de report/aniversariantes.lrf do projeto).
const char* const kModeloAniversariantes = R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Aniversariantes do Mês",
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
     "altura": 12,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 0,
       "largura": 110,
       "altura": 8,
       "texto": "Aniversariantes do Mês",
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
       "x": 110,
       "y": 0,
       "largura": 80,
       "altura": 8,
       "texto": "Emitido em [DATA_ATUAL] às [HORA_ATUAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8
       },
       "alinhamento": "direita",
       "vertical": "base"
      },
      {
       "tipo": "linha",
       "x": 0,
       "y": 9.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.3
      }
     ]
    },
    {
     "tipo": "cabecalho_colunas",
     "altura": 6,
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
       "x": 0,
       "y": 0,
       "largura": 22,
       "altura": 6,
       "texto": "Nascimento",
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
       "x": 22,
       "y": 0,
       "largura": 16,
       "altura": 6,
       "texto": "Código",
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
       "x": 38,
       "y": 0,
       "largura": 34,
       "altura": 6,
       "texto": "CPF/CNPJ",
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
       "x": 72,
       "y": 0,
       "largura": 64,
       "altura": 6,
       "texto": "Razão Social / Nome",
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
       "x": 136,
       "y": 0,
       "largura": 54,
       "altura": 6,
       "texto": "Nome Fantasia",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "dataset": "DataSet",
     "altura": 5.2,
     "estica": true,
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
       "fundo": "#FFFFFF",
       "estica": true
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 0.6,
       "largura": 22,
       "altura": 4.2,
       "texto": "[NASCIMENTO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "centro",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 22,
       "y": 0.6,
       "largura": 16,
       "altura": 4.2,
       "texto": "[ID]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "centro",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 38,
       "y": 0.6,
       "largura": 34,
       "altura": 4.2,
       "texto": "[DOCUMENTO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "centro",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 72,
       "y": 0.6,
       "largura": 64,
       "altura": 4.2,
       "texto": "[RAZAO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "esquerda",
       "vertical": "topo",
       "quebra": true,
       "estica": true
      },
      {
       "tipo": "texto",
       "x": 136,
       "y": 0.6,
       "largura": 54,
       "altura": 4.2,
       "texto": "[FANTASIA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "esquerda",
       "vertical": "topo",
       "quebra": true,
       "estica": true
      }
     ]
    },
    {
     "tipo": "sumario",
     "altura": 8,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 0,
       "espessura": 0.3
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 5,
       "texto": "Total de aniversariantes: [CONTAGEM]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_pagina",
     "altura": 5,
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
       "largura": 100,
       "altura": 4,
       "texto": "Balvex",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 90,
       "y": 1,
       "largura": 100,
       "altura": 4,
       "texto": "Página [PAGINA] de [TOTAL_PAGINAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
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

// Modelo da lista de fornecedores (o mesmo de report/fornecedores.lrf do projeto).
const char* const kModeloFornecedores = R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Fornecedores",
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
     "altura": 12,
     "objetos": [
      {
       "tipo": "texto",
       "x": 0,
       "y": 0,
       "largura": 110,
       "altura": 8,
       "texto": "Fornecedores",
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
       "x": 110,
       "y": 0,
       "largura": 80,
       "altura": 8,
       "texto": "Emitido em [DATA_ATUAL] às [HORA_ATUAL]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8
       },
       "alinhamento": "direita",
       "vertical": "base"
      },
      {
       "tipo": "linha",
       "x": 0,
       "y": 9.5,
       "largura": 190,
       "altura": 0,
       "espessura": 0.3
      }
     ]
    },
    {
     "tipo": "cabecalho_colunas",
     "altura": 6,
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
       "x": 0,
       "y": 0,
       "largura": 16,
       "altura": 6,
       "texto": "Código",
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
       "x": 16,
       "y": 0,
       "largura": 34,
       "altura": 6,
       "texto": "CPF/CNPJ",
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
       "x": 50,
       "y": 0,
       "largura": 76,
       "altura": 6,
       "texto": "Razão Social / Nome",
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
       "x": 126,
       "y": 0,
       "largura": 64,
       "altura": 6,
       "texto": "Nome Fantasia",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "centro",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "dados",
     "dataset": "DataSet",
     "altura": 5.2,
     "estica": true,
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
       "fundo": "#FFFFFF",
       "estica": true
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 0.6,
       "largura": 16,
       "altura": 4.2,
       "texto": "[ID]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "centro",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 16,
       "y": 0.6,
       "largura": 34,
       "altura": 4.2,
       "texto": "[DOCUMENTO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "centro",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 50,
       "y": 0.6,
       "largura": 76,
       "altura": 4.2,
       "texto": "[RAZAO]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "esquerda",
       "vertical": "topo",
       "quebra": true,
       "estica": true
      },
      {
       "tipo": "texto",
       "x": 126,
       "y": 0.6,
       "largura": 64,
       "altura": 4.2,
       "texto": "[FANTASIA]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "esquerda",
       "vertical": "topo",
       "quebra": true,
       "estica": true
      }
     ]
    },
    {
     "tipo": "sumario",
     "altura": 8,
     "objetos": [
      {
       "tipo": "linha",
       "x": 0,
       "y": 1,
       "largura": 190,
       "altura": 0,
       "espessura": 0.3
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 190,
       "altura": 5,
       "texto": "Total de fornecedores: [CONTAGEM]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      }
     ]
    },
    {
     "tipo": "rodape_pagina",
     "altura": 5,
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
       "largura": 100,
       "altura": 4,
       "texto": "Balvex",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "esquerda",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 90,
       "y": 1,
       "largura": 100,
       "altura": 4,
       "texto": "Página [PAGINA] de [TOTAL_PAGINAS]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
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

// Pairs a built-in model with its file name. It holds bare pointers and owns nothing, so both
// strings must outlive every copy of the struct; the string literals in this file last for the
// whole run.
struct TModeloPadrao {
    // Serves both as the lookup key in ModeloRelatorioPadrao and as the name of the file written
    // by InstalaRelatoriosPadrao, so it carries the .lrf extension and no folder.
    const char* Nome;
    // The complete model text, ending in a null character: its length is found by scanning for
    // that null when it is copied or written to disk.
    const char* Texto;
};
// A model declared above becomes reachable only through an entry here. Renaming an entry makes the
// program look for, and install, a file under the new name, while a file with the old name stays
// on disk untouched.
const TModeloPadrao kModelos[] = {
    {"auditoria.lrf", kModeloAuditoria},
    {"clientes.lrf", kModeloClientes},
    {"aniversariantes.lrf", kModeloAniversariantes},
    {"fornecedores.lrf", kModeloFornecedores},
    {"pedido.lrf", ModeloRelatorioPedido},
};

// Os modelos do cadastro e do restaurante, depois os do caixa e das vendas.
std::vector<TModeloPadrao> TodosModelos()
{
    // These entries go first, and the order matters if a name is repeated: the lookup returns the
    // first match, and the installer skips a later entry once the first has created the file.
    std::vector<TModeloPadrao> todos(std::begin(kModelos), std::end(kModelos));
    // The other lists use their own struct types, so each item is rebuilt as a TModeloPadrao. Only
    // the two pointers are copied, not the text.
    for (const TModeloRelatorioCadastro& m : ModelosRelatorioCadastros()) todos.push_back({m.Nome, m.Texto});
    // Added last, so a name also found in one of the earlier lists is resolved to the earlier
    // text.
    for (const TModeloRelatorioTexto& m : ModelosRelatorioVendas()) todos.push_back({m.Nome, m.Texto});
    // The vector is built anew on each call, so a caller can't alter the list that the next one
    // gets.
    return todos;
}

} // namespace

// Turns millimetres into whole report units, with a separate scale for each axis: 91.0 units per
// 25.4 mm across and 91.6 down. The same distance can therefore give different counts: 50 mm is
// 179.13 units across, rounded to 179, but 180.31 down, rounded to 180. Negative distances give
// negative counts.
TDeslocamentoRelatorio CalculaDeslocamento(double xMm, double yMm)
{
    // nearbyint segue o modo de arredondamento padrão: metade para o par.
    TDeslocamentoRelatorio d;
    // Small offsets can vanish in the rounding: 0.1 mm is 0.36 of a unit and becomes 0, while 0.2
    // mm is 0.72 and becomes 1.
    d.DX = int(std::nearbyint(xMm * 91.0 / 25.4));
    // Uses the vertical scale, 91.6; swapping the two factors would go unnoticed on short
    // distances, since 10 mm gives 36 on both axes, and show only on longer ones.
    d.DY = int(std::nearbyint(yMm * 91.6 / 25.4));
    return d;
}

// Moves the printed content by changing the model in memory; the file on disk is not touched. The
// horizontal shift is added to each object of the first page, and the vertical one goes into that
// page's top margin. Later pages of the model keep their positions. The shift is cumulative, so it
// must be applied once to a freshly loaded model, as Carrega does.
void AplicaDeslocamento(TModeloRelatorio& modelo, double xMm, double yMm)
{
    // A model without pages has no front() to take. The zero test also keeps an unshifted model
    // exactly as loaded: without it, the minimum further down would still raise a top margin
    // smaller than one unit.
    if (modelo.Paginas.empty() || (xMm == 0 && yMm == 0)) return;
    // Works in whole units from here on, so the real shift is the nearest multiple of a unit and
    // not the exact millimetres asked for.
    const TDeslocamentoRelatorio d = CalculaDeslocamento(xMm, yMm);
    // Must be a reference: the changes below have to reach the model itself and not a copy of the
    // page.
    TPaginaModelo& p = modelo.Paginas.front();
    // The left margin is left alone and each object moves instead. X has no lower limit here, so a
    // negative offset can take an object to the left of its band's origin.
    for (TBandaRelatorio& b : p.Bandas)
        for (TObjetoRelatorio& o : b.Objetos) o.X += d.DX * UnidadeHorizontalMm;
    // The margin is stored in millimetres, so it is converted to units before DY is added. With a
    // margin of 36 units, an offset of 5 mm gives DY 18 and a result of 54.
    double topo = p.MargemTopo / UnidadeVerticalMm + d.DY;
    // Keeps the top margin at one unit or more. With the same 36 units, an offset of -20 mm gives
    // DY -72 and a result of -36, which is raised to 1; a larger negative offset moves the page no
    // further up.
    if (topo < 1) topo = 1;
    // Back to millimetres, the measure the model keeps its margins in.
    p.MargemTopo = topo * UnidadeVerticalMm;
}

// Sets a default viewer that a caller can replace, for example to capture the prepared report
// instead of showing it.
TImpressaoRelatorio::TImpressaoRelatorio()
{
    // The active window is looked up when the lambda runs, not when the object is built, so each
    // preview gets the window that is active at that moment. Building the object therefore needs
    // no window to exist yet.
    Visualizador = [](const TRelatorioPreparado& r) { VisualizaRelatorio(r, QApplication::activeWindow()); };
}

// Common preparation for both PreparaRelatorio overloads: it leaves Report with its data,
// variables, model and callback in place, ready for Prepara. It does not set ZebraPorPrefixo,
// which each overload chooses for itself before calling it.
void TImpressaoRelatorio::Carrega(const QString& nome, const TListaDadosRelatorio& dados,
                                  const QVariantMap& variaveis, double x, double y)
{
    // The stripe state survives from the previous print, so it is reset here; otherwise a report
    // after one with an odd number of stripes would begin in grey.
    ZebraCinza = false;
    // Report is reused from one print to the next, so it is cleared before the new data and
    // variables are registered. Clearing it after them would undo the registrations below.
    Report.Limpa();
    // Each source is registered under a name, which is what a band's "dataset" entry in the model
    // refers to. The two must agree for the band to find its rows.
    for (const TDadosRelatorio& d : dados) Report.DefineDados(d.Nome, d.Dados);
    // A QVariantMap is walked in key order, not in the order the caller filled it.
    for (auto v = variaveis.cbegin(); v != variaveis.cend(); ++v) Report.DefineVariavel(v.key(), v.value());
    // The name is joined to the folder as it comes, so it must include the extension, as in
    // "clientes.lrf". When the file is missing, the check below installs the built-in models only
    // if this name is one of them; a missing file with any other name goes straight to the loader.
    const QString caminho = CaminhoPrograma(QStringLiteral(".\\report\\") + nome);
    // Os modelos que o programa traz são postos na pasta quando faltam.
    if (!QFileInfo::exists(caminho) && !ModeloRelatorioPadrao(nome).isEmpty()) InstalaRelatoriosPadrao();
    // Read from disk on every print, so an edited model file takes effect on the next one without
    // restarting the program. It has to come after the installation step, which may have just
    // created the file.
    Report.Modelo = TModeloRelatorio::CarregaArquivo(caminho);
    // The lambda captures this, so the callback works on this object's stripe state and is valid
    // only while the object lives. It is set again on each load, which also removes a custom
    // callback left by an earlier print.
    Report.AoEntrarObjeto = [this](TObjetoRelatorio& memo, TRelatorio& view) { PintaZebra(memo, view); };
    // Has to follow the load, since it changes the loaded model. Because each print loads the
    // model afresh, offsets from earlier prints do not add up.
    AplicaDeslocamento(Report.Modelo, x, y);
}

// Variant for a report with a single data source and no variables. It leaves the result to the
// caller and shows nothing, so it can be used without a viewer.
TRelatorioPreparado TImpressaoRelatorio::PreparaRelatorio(const QString& nome, const QAbstractItemModel* dados,
                                                         double x, double y)
{
    // Only an object named exactly "ShapeZebra" is striped here; one called "ShapeZebra2" keeps
    // its model colour. It must be set before Prepara, because PintaZebra reads it during the
    // preparation.
    ZebraPorPrefixo = false;
    // "DataSet" is the source name written in the data bands of the models embedded above, so a
    // model meant for this variant must use it too. The empty braces are the variables map.
    Carrega(nome, {{QStringLiteral("DataSet"), dados}}, {}, x, y);
    // The stripe and barcode callback does its work while this runs, so the model, the offset and
    // the flags must all be in place by now.
    return Report.Prepara();
}

// Prepares the report and passes it to the viewer. The offsets are in millimetres and go through
// unchanged.
void TImpressaoRelatorio::ImprimeRelatorio(const QString& nome, const QAbstractItemModel* dados, double x, double y)
{
    // Preparation happens even when no viewer is set, including the writing of missing model
    // files.
    const TRelatorioPreparado pronto = PreparaRelatorio(nome, dados, x, y);
    // Calling an empty std::function throws, so the test lets a caller clear Visualizador to print
    // without showing anything.
    if (Visualizador) Visualizador(pronto);
}

// Variant for reports with several data sources, variables and an optional callback of the
// caller's own. Source names come from the list, so here "DataSet" has no special role.
TRelatorioPreparado TImpressaoRelatorio::PreparaRelatorio(const QString& nome, const TListaDadosRelatorio& dados,
                                                         const QVariantMap& variaveis, double x, double y,
                                                         const TAoEntrarObjeto& aoEntrar)
{
    // Any name that starts with "ShapeZebra" is striped, so a model with several data bands can
    // give each its own shape, such as "ShapeZebra1" and "ShapeZebra2". The plain name matches as
    // well.
    ZebraPorPrefixo = true;
    // Comes before the callback is chosen, because loading installs PintaZebra and would overwrite
    // one set earlier.
    Carrega(nome, dados, variaveis, x, y);
    // Replaces the standard callback instead of running beside it. A report with its own aoEntrar
    // gets no stripes and no barcode centring unless that function provides them. An empty
    // aoEntrar keeps the standard behaviour.
    if (aoEntrar) Report.AoEntrarObjeto = aoEntrar;
    // The chosen callback stays in Report after this returns, until the next load sets it again.
    return Report.Prepara();
}

// Same path as the single-source version, with the caller's sources, variables and callback passed
// on to the preparation.
void TImpressaoRelatorio::ImprimeRelatorio(const QString& nome, const TListaDadosRelatorio& dados,
                                           const QVariantMap& variaveis, double x, double y,
                                           const TAoEntrarObjeto& aoEntrar)
{
    // The result is held in a local, so the viewer receives this finished report and not the
    // shared Report object.
    const TRelatorioPreparado pronto = PreparaRelatorio(nome, dados, variaveis, x, y, aoEntrar);
    // With no viewer set, the prepared report is simply dropped when the method ends.
    if (Visualizador) Visualizador(pronto);
}

// Callback run as Report enters an object. It colours the stripe shapes alternately and sends
// barcodes to be centred, changing the object in place before it is drawn. Objects that are
// neither pass through unchanged.
void TImpressaoRelatorio::PintaZebra(TObjetoRelatorio& memo, TRelatorio& view)
{
    // Both comparisons are case sensitive, so a shape named "shapezebra" is not striped in either
    // mode.
    const bool zebra = ZebraPorPrefixo ? memo.Nome.startsWith(QLatin1String("ShapeZebra"))
                                       : memo.Nome == QLatin1String("ShapeZebra");
    // The alternation counts stripe objects and not rows. Two matching shapes in the same band
    // would take one colour each and every row would look the same; a single shape per band gives
    // the usual striping.
    if (zebra) {
        // Overrides the background given in the model. Starting from false, the sequence is white,
        // light grey, white, and so on.
        memo.Fundo = ZebraCinza ? QColor(0xF0, 0xF0, 0xF0) : QColor(0xFF, 0xFF, 0xFF);
        // One flag serves every matching shape, so in a report with several lists the second
        // continues the alternation where the first stopped: after three rows, the next list
        // starts in grey.
        ZebraCinza = !ZebraCinza;
    }
    // Tested apart from the stripe, since centring depends on the kind of object and not on its
    // name.
    if (memo.EhCodigoBarras()) CentraCodigoBarras(memo, view);
}

// Centres a barcode in the width its object has in the model by moving X; the width itself stays
// as it is. The bar width depends on the value being encoded, so it is worked out for each value.
// The shift is added to X, so the object must arrive at its model position on each call.
void TImpressaoRelatorio::CentraCodigoBarras(TObjetoRelatorio& memo, TRelatorio& view)
{
    // Without text there is nothing to measure, and the object stays where the model put it.
    if (memo.Texto.isEmpty()) return;
    // Only the first line counts. The two cuts cover each style of line break: "123\r\nABC"
    // becomes "123\r" after the first and "123" after the second.
    QString t = memo.Texto.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
    // A field in brackets must be replaced by its value before measuring, or the width would be
    // that of the field's name. Text without a bracket is taken literally and skips the
    // evaluation.
    if (t.contains(QLatin1Char('['))) t = view.Avalia(t);
    // Outer spaces are removed after the evaluation, so padding that comes with a field's value
    // does not widen the measured code either.
    t = t.trimmed();
    // A field can evaluate to nothing or to blanks only, which the first check can't see because
    // the text still held the expression then.
    if (t.isEmpty()) return;
    // Largura do código em unidades de relatório (módulo de uma unidade), vezes o zoom.
    const double modulos = LarguraCodigoBarrasMm(memo, t) / UnidadeHorizontalMm;
    // Rounds to whole units, with an exact half going to the even number: 95 modules at a zoom of
    // 1.5 make 142.5 and become 142.
    const int w = int(std::nearbyint(modulos * memo.Zoom));
    // A zero width, from an unmeasurable value or a zero zoom, would otherwise push the object
    // half its width to the right.
    if (w <= 0) return;
    // The object's width goes to the same whole units as the code's, so the two can be subtracted.
    const int largura = int(std::lround(memo.Largura / UnidadeHorizontalMm));
    // Half the free space goes on the left, using integer division that drops the fraction: widths
    // 200 and 142 give 29 units, and 201 and 142 also give 29. A code wider than its object gives
    // a negative shift, so 100 and 131 give -15 and the excess spreads to both sides.
    memo.X += ((largura - w) / 2) * UnidadeHorizontalMm;
}

// Gives access to the one instance behind the free ImprimeRelatorio. Replacing its Visualizador
// changes where all later prints through that function go.
TImpressaoRelatorio& ImpressaoRelatorio()
{
    // Built on the first call, not at program start, and kept until the program ends. C++ makes
    // the creation itself safe between threads, but the stripe state and Report are shared, so
    // prints through it must not overlap.
    static TImpressaoRelatorio instancia;
    return instancia;
}

// Shortcut for callers that need neither variables nor their own callback; it uses the variant
// that expects the source name "DataSet".
void ImprimeRelatorio(const QString& nome, const QAbstractItemModel* dados, double x, double y)
{
    ImpressaoRelatorio().ImprimeRelatorio(nome, dados, x, y);
}

// Finds a built-in model by file name, ignoring case, so "Clientes.LRF" finds "clientes.lrf". It
// never looks at the disk: the answer is the compiled text even if the file in the folder was
// edited. Carrega uses an empty result to tell that a name is not built in.
QByteArray ModeloRelatorioPadrao(const QString& nome)
{
    // The QByteArray takes its own copy of the bytes, so the result stays valid after the
    // temporary list is gone, and accented characters are passed on without any conversion.
    for (const TModeloPadrao& m : TodosModelos())
        if (nome.compare(QLatin1String(m.Nome), Qt::CaseInsensitive) == 0) return QByteArray(m.Texto);
    // An unknown name is not an error; it gives an empty array.
    return {};
}

QStringList ModelosRelatorioPadrao()
{
    QStringList nomes;
    // A name repeated between the lists would appear twice, as nothing is filtered here.
    for (const TModeloPadrao& m : TodosModelos()) nomes << QLatin1String(m.Nome);
    return nomes;
}

// Writes each built-in model that is missing from the report folder and returns how many were
// written. It can be called again at any time: files already there are left as they are, edited or
// not. A result of 0 may mean that everything was present or that nothing could be written.
int InstalaRelatoriosPadrao()
{
    const QString pasta = CaminhoPrograma(QStringLiteral(".\\report"));
    // Creates the parent folders too and does nothing if the folder is there. A failure is not
    // checked here; it shows up below as files that fail to open.
    QDir().mkpath(pasta);
    int gravados = 0;
    // Goes through all the models, so one missing file requested by Carrega also restores any
    // others that are absent.
    for (const TModeloPadrao& m : TodosModelos()) {
        // The slash works as a separator on every platform in Qt, Windows included.
        QFile f(pasta + QLatin1Char('/') + QLatin1String(m.Nome));
        // This check protects models changed by the user: opening with WriteOnly alone would empty
        // an existing file. To get a built-in model back, its file has to be deleted first.
        if (f.exists()) continue;
        // A file that can't be opened is left out of the count and the loop goes on to the next,
        // so one failure does not stop the others.
        if (f.open(QIODevice::WriteOnly) && f.write(m.Texto) >= 0) ++gravados;
    }
    // Counts only this call's files, not the total in the folder.
    return gravados;
}
