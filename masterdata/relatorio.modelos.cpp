/*
 * Holds three report layouts as JSON text compiled into the program and hands them out as a table
 * of file names and contents. The layouts are plain data: bands contain objects placed by
 * coordinates, and names in square brackets mark values to be filled in at print time. The
 * constants are private to this source, so other code reaches them only through
 * ModelosRelatorioCadastros. A change to a layout therefore needs no change in that function,
 * while a new layout needs both a constant and a row in its table.
 */
#include "masterdata/relatorio.modelos.h"

// Modelos dos relatórios do cadastro de produtos: a lista de produtos e as
// folhas A4 de etiquetas de prateleira (os mesmos de report/ do projeto;
// gravados em ".\report\" quando faltam).

namespace {

const char* const kModeloProdutos =
R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Produtos",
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
       "texto": "Produtos",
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
       "x": 22,
       "y": 0,
       "largura": 62,
       "altura": 6,
       "texto": "Descrição",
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
       "x": 84,
       "y": 0,
       "largura": 16,
       "altura": 6,
       "texto": "NCM",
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
       "x": 100,
       "y": 0,
       "largura": 16,
       "altura": 6,
       "texto": "Custo",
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
       "x": 116,
       "y": 0,
       "largura": 16,
       "altura": 6,
       "texto": "Venda",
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
       "x": 132,
       "y": 0,
       "largura": 16,
       "altura": 6,
       "texto": "Estoque",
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
       "x": 148,
       "y": 0,
       "largura": 21,
       "altura": 6,
       "texto": "Total custo",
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
       "x": 169,
       "y": 0,
       "largura": 21,
       "altura": 6,
       "texto": "Total venda",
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
       "x": 0.5,
       "y": 0.6,
       "largura": 21,
       "altura": 4.2,
       "texto": "[CPROD]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "esquerda",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 22.5,
       "y": 0.6,
       "largura": 61,
       "altura": 4.2,
       "texto": "[XPROD]",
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
       "x": 84.5,
       "y": 0.6,
       "largura": 15,
       "altura": 4.2,
       "texto": "[NCM]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "centro",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 100.5,
       "y": 0.6,
       "largura": 15,
       "altura": 4.2,
       "texto": "[CUSTO:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "direita",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 116.5,
       "y": 0.6,
       "largura": 15,
       "altura": 4.2,
       "texto": "[VENDA:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "direita",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 132.5,
       "y": 0.6,
       "largura": 15,
       "altura": 4.2,
       "texto": "[ESTOQUE:valor3]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "direita",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 148.5,
       "y": 0.6,
       "largura": 20,
       "altura": 4.2,
       "texto": "[VLESTOQUECUSTO:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "direita",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 169.5,
       "y": 0.6,
       "largura": 20,
       "altura": 4.2,
       "texto": "[VLESTOQUEVENDA:valor]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "direita",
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
       "largura": 190,
       "altura": 0,
       "espessura": 0.3
      },
      {
       "tipo": "texto",
       "x": 0,
       "y": 2,
       "largura": 100,
       "altura": 5,
       "texto": "Total de produtos: [CONTAGEM]",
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
       "x": 100,
       "y": 2,
       "largura": 47.5,
       "altura": 5,
       "texto": "Totais do estoque:",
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
       "x": 148,
       "y": 2,
       "largura": 21,
       "altura": 5,
       "texto": "[SOMA(VLESTOQUECUSTO):valor]",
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
       "y": 2,
       "largura": 21,
       "altura": 5,
       "texto": "[SOMA(VLESTOQUEVENDA):valor]",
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

// Four columns of 47.5 fill the 190 left between the margins. Of the height, 297 - 20 leaves 277,
// and 277 / 29.1 is about 9.5, so nine whole rows fit, or 36 labels a sheet; a tenth row would
// need 291. Inside a label the objects are stacked without overlap: the name ends at 8.2, the bars
// run from 8.6 to 16.6, the code from 16.9 to 20.1 and the price from 20.3 to 27.8, within the
// 29.1. CPROD feeds both the bars and the readable line below them, so the two agree.
const char* const kModeloEtiquetaA4 =
R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Etiquetas",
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
     "nome": "Etiqueta",
     "dataset": "DataSet",
     "altura": 29.1,
     "colunas": 4,
     "largura_coluna": 47.5,
     "objetos": [
      {
       "tipo": "texto",
       "x": 1.5,
       "y": 1.2,
       "largura": 44.5,
       "altura": 7,
       "texto": "[XPROD]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "topo",
       "quebra": true
      },
      {
       "tipo": "codigo_barras",
       "x": 1.5,
       "y": 8.6,
       "largura": 44.5,
       "altura": 8,
       "texto": "[CPROD]",
       "simbologia": "CODE128"
      },
      {
       "tipo": "texto",
       "x": 1.5,
       "y": 16.9,
       "largura": 44.5,
       "altura": 3.2,
       "texto": "Cód: [CPROD]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "centro",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 1.5,
       "y": 20.3,
       "largura": 34,
       "altura": 7.5,
       "texto": "[VALOR_TXT]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 15,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 36,
       "y": 20.3,
       "largura": 10,
       "altura": 7.5,
       "texto": "[UCOM]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "esquerda",
       "vertical": "base"
      }
     ]
    }
   ]
  }
 ]
}
)LRF";

// Differs from kModeloEtiquetaA4 in two places only: the title, and the price object, which reads
// PRECO_TXT where the other reads VALOR_TXT. The dataset for this sheet must therefore supply
// XPROD, CPROD, PRECO_TXT and UCOM. Sizes and positions are repeated by hand, so a move or resize
// in one layout has to be made in the other as well if both sheets are to match the same label
// paper. The price carries no format suffix, unlike [CUSTO:valor] in the product list, so the
// field should arrive as text ready to print.
const char* const kModeloEtiquetaA4Promo =
R"LRF({
 "formato": "balvex-relatorio",
 "versao": 1,
 "titulo": "Etiquetas em promoção",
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
     "nome": "Etiqueta",
     "dataset": "DataSet",
     "altura": 29.1,
     "colunas": 4,
     "largura_coluna": 47.5,
     "objetos": [
      {
       "tipo": "texto",
       "x": 1.5,
       "y": 1.2,
       "largura": 44.5,
       "altura": 7,
       "texto": "[XPROD]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 8,
        "negrito": true
       },
       "alinhamento": "esquerda",
       "vertical": "topo",
       "quebra": true
      },
      {
       "tipo": "codigo_barras",
       "x": 1.5,
       "y": 8.6,
       "largura": 44.5,
       "altura": 8,
       "texto": "[CPROD]",
       "simbologia": "CODE128"
      },
      {
       "tipo": "texto",
       "x": 1.5,
       "y": 16.9,
       "largura": 44.5,
       "altura": 3.2,
       "texto": "Cód: [CPROD]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "centro",
       "vertical": "topo"
      },
      {
       "tipo": "texto",
       "x": 1.5,
       "y": 20.3,
       "largura": 34,
       "altura": 7.5,
       "texto": "[PRECO_TXT]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 15,
        "negrito": true
       },
       "alinhamento": "direita",
       "vertical": "meio"
      },
      {
       "tipo": "texto",
       "x": 36,
       "y": 20.3,
       "largura": 10,
       "altura": 7.5,
       "texto": "[UCOM]",
       "fonte": {
        "nome": "Arial",
        "tamanho": 7
       },
       "alinhamento": "esquerda",
       "vertical": "base"
      }
     ]
    }
   ]
  }
 ]
}
)LRF";

} // namespace

// Gives the same table on every call, by reference. The vector lives until the program ends and
// its pointers lead to string literals, so a caller may keep the reference or the pointers, but
// must not free them or write through them. The names carry no folder; whoever writes or opens the
// files adds it. Each text ends at its terminating zero and has no stored length, and it contains
// accented letters, so a reader has to decode it in the encoding the literals were compiled with.
const std::vector<TModeloRelatorioCadastro>& ModelosRelatorioCadastros()
{
    // Built on the first call, and since C++11 that is done once even if two threads arrive
    // together. Being local, it also works when called while other globals are still being
    // initialised, because the kModelo pointers are constants set before any code runs. Each row
    // is filled by position, Nome and then Texto; both are const char*, so swapping them would
    // still compile and would give a file named after a whole layout. To add a report, write its
    // constant above and one row here; callers that walk the vector need no new count.
    static const std::vector<TModeloRelatorioCadastro> modelos{
        {"produtos.lrf", kModeloProdutos},
        {"etiqueta_a4.lrf", kModeloEtiquetaA4},
        {"etiqueta_a4_promo.lrf", kModeloEtiquetaA4Promo},
    };
    // The return type is a reference, so no rows are copied. Callers that store the result with
    // plain auto get a vector of their own, though its pointers still lead to the same literals.
    return modelos;
}
