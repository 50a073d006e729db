#pragma once
// Peças comuns da lista de produtos e da busca de produtos: os combos de
// grupo, ordem e direção, a situação do estoque e a combinação de filtros
// guardada por máquina; e o invólucro dos tratadores de evento das telas.
#include "data/QuorConfig.h"
#include "widgets/libBotao.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;

// Grupos ("TODOS" primeiro), colunas de ordem (1 a 7) e direção (1, 2).
void PreencheCombosFiltroProduto(QComboBox* grupo, QComboBox* ordem, QComboBox* direcao);
// Os cinco botões da situação do estoque (índices 0 a 4) dentro do quadro.
QButtonGroup* CriaSituacaoEstoque(QGroupBox* quadro);
// Seleciona a combinação; item não achado fica no primeiro, estoque fora da
// faixa fica em "Todos".
void AplicaFiltroProduto(const TFiltroProduto& filtro, QComboBox* grupo, QComboBox* ordem, QComboBox* direcao,
                         QButtonGroup* estoque);
TFiltroProduto LeFiltroProduto(QComboBox* grupo, QComboBox* ordem, QComboBox* direcao, QButtonGroup* estoque);
// Índice marcado da situação do estoque (0 quando nenhum).
int SituacaoEstoque(const QButtonGroup* estoque);

// Roda um tratador de evento; exceções vão para o tratador geral.
template <class F>
void Protegido(F&& f)
{
    try {
        f();
    } catch (...) {
        TrataExcecaoEvento(std::current_exception());
    }
}
