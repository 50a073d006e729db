#pragma once
// Peças pequenas dos arquivos da tela de edição do MDF-e: controles montados
// do mesmo jeito, os combos de código ("1 - KG", dado do item = o código) e a
// grade das listas filhas (coluna N na frente, uma coluna com o resto).
#include "widgets/view.vendas_comum.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <utility>

namespace MDFCadastroTela {

inline QLineEdit* Edit(QWidget* pai, const QString& nome, int maximo = 0)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (maximo > 0) e->setMaxLength(maximo);
    return e;
}

inline QComboBox* Combo(QWidget* pai, const QString& nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    return c;
}

// Rótulo em cima do controle, na coluna dada da grade de campos.
inline void Campo(QGridLayout* arranjo, const QString& legenda, QWidget* controle, int linha, int coluna,
                  int largura = 1)
{
    auto* l = new QLabel(legenda, controle->parentWidget());
    l->setBuddy(controle);
    arranjo->addWidget(l, linha * 2, coluna, 1, largura);
    arranjo->addWidget(controle, linha * 2 + 1, coluna, 1, largura);
}

// Troca os itens do combo pelos pares (texto, código); nenhum escolhido.
inline void PoeCodigos(QComboBox* combo, const QList<std::pair<QString, int>>& itens)
{
    combo->clear();
    for (const auto& [texto, codigo] : itens) combo->addItem(texto, codigo);
    combo->setCurrentIndex(-1);
}

// Escolhe o item do código (nenhum quando não há).
inline void SelecionaCodigo(QComboBox* combo, int codigo)
{
    combo->setCurrentIndex(combo->findData(codigo));
}

// Código do item escolhido; 0 sem escolha.
inline int CodigoCombo(const QComboBox* combo)
{
    return combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

// Escolhe o item do texto (sem espaços nas pontas); nenhum quando não há.
inline void LocalizaTexto(QComboBox* combo, const QString& texto)
{
    const QString t = texto.trimmed();
    combo->setCurrentIndex(t.isEmpty() ? -1 : combo->findText(t, Qt::MatchFixedString));
}

// A grade de uma lista filha: linhas inteiras, sem edição, o Tab sai dela.
inline QTableView* GradeLista(QWidget* pai, const QString& nome, QStandardItemModel* dados,
                              const QList<VendasTela::TColunaGrade>& colunas)
{
    QTableView* g = VendasTela::Grade(pai, dados);
    g->setObjectName(nome);
    g->setItemDelegate(new VendasTela::TDelegadoVendas(g, colunas));
    g->setMinimumHeight(90);
    return g;
}

// As colunas das oito grades (a primeira é sempre a posição na lista; a de
// largura 0 fica com o resto da grade).
inline VendasTela::TColunaGrade ColunaSeq()
{
    return {QStringLiteral("SEQ"), QStringLiteral("N"), {}, 40, true};
}
inline const QList<VendasTela::TColunaGrade>& ColunasCarrega()
{
    static const QList<VendasTela::TColunaGrade> c = {
        ColunaSeq(),
        {QStringLiteral("XMUNCARREGA"), QStringLiteral("Município"), {}, 0, false},
        {QStringLiteral("CMUNCARREGA"), QStringLiteral("IBGE"), {}, 90, true}};
    return c;
}
inline const QList<VendasTela::TColunaGrade>& ColunasPercurso()
{
    static const QList<VendasTela::TColunaGrade> c = {ColunaSeq(),
                                                      {QStringLiteral("UFPER"), QStringLiteral("UF"), {}, 0, true}};
    return c;
}
inline const QList<VendasTela::TColunaGrade>& ColunasCondutor()
{
    static const QList<VendasTela::TColunaGrade> c = {
        ColunaSeq(),
        {QStringLiteral("XNOME"), QStringLiteral("Nome do condutor"), {}, 0, false},
        {QStringLiteral("CPF"), QStringLiteral("CPF"), {}, 110, true}};
    return c;
}
inline const QList<VendasTela::TColunaGrade>& ColunasReboque()
{
    static const QList<VendasTela::TColunaGrade> c = {
        ColunaSeq(),
        {QStringLiteral("CINT"), QStringLiteral("Cód. int."), {}, 70, true},
        {QStringLiteral("PLACA"), QStringLiteral("Placa"), {}, 75, true},
        {QStringLiteral("RENAVAM"), QStringLiteral("RENAVAM"), {}, 90, true},
        {QStringLiteral("CARROCERIA"), QStringLiteral("Carroceria"), {}, 0, false},
        {QStringLiteral("TARA"), QStringLiteral("Tara (kg)"), {}, 65, true},
        {QStringLiteral("CAP_KG"), QStringLiteral("Cap. (kg)"), {}, 65, true},
        {QStringLiteral("CAP_M3"), QStringLiteral("Cap. (m³)"), {}, 65, true},
        {QStringLiteral("UF"), QStringLiteral("UF"), {}, 40, true}};
    return c;
}
inline const QList<VendasTela::TColunaGrade>& ColunasDescarga()
{
    static const QList<VendasTela::TColunaGrade> c = {
        ColunaSeq(),
        {QStringLiteral("XMUNDESCARGA"), QStringLiteral("Município"), {}, 0, false},
        {QStringLiteral("CMUNDESCARGA"), QStringLiteral("IBGE"), {}, 70, true},
        {QStringLiteral("QTDE_DOC"), QStringLiteral("Docs"), {}, 45, true}};
    return c;
}
inline const QList<VendasTela::TColunaGrade>& ColunasDoc()
{
    static const QList<VendasTela::TColunaGrade> c = {
        ColunaSeq(),
        {QStringLiteral("DOCUMENTO"), QStringLiteral("Doc."), {}, 60, true},
        {QStringLiteral("CHAVE"), QStringLiteral("Chave de acesso"), {}, 0, false}};
    return c;
}
inline const QList<VendasTela::TColunaGrade>& ColunasSeguro()
{
    static const QList<VendasTela::TColunaGrade> c = {
        ColunaSeq(),
        {QStringLiteral("XSEG"), QStringLiteral("Seguradora"), {}, 0, false},
        {QStringLiteral("CNPJ_SEGURADORA"), QStringLiteral("CNPJ"), {}, 130, true},
        {QStringLiteral("NAPOL"), QStringLiteral("Apólice"), {}, 140, true},
        {QStringLiteral("RESPONSAVEL"), QStringLiteral("Responsável"), {}, 110, true},
        {QStringLiteral("QTDE_AVER"), QStringLiteral("Aver."), {}, 55, true}};
    return c;
}
inline const QList<VendasTela::TColunaGrade>& ColunasAverb()
{
    static const QList<VendasTela::TColunaGrade> c = {
        ColunaSeq(), {QStringLiteral("NAVER"), QStringLiteral("Número da averbação"), {}, 0, false}};
    return c;
}

// Depois de o modelo encher o conjunto: títulos, colunas e larguras (a
// coluna de largura 0 fica com o que sobra).
inline void MostraLista(QTableView* grade, QStandardItemModel* dados, const QList<VendasTela::TColunaGrade>& colunas)
{
    VendasTela::ArrumaGrade(grade, dados, colunas);
    int fixas = 0;
    for (const auto& c : colunas) fixas += c.Largura;
    VendasTela::AjustaLarguras(grade, colunas, std::max(80, grade->viewport()->width() - fixas - 2));
    // A coluna do resto acompanha a largura da grade (também nas abas que
    // ainda não foram mostradas, que não têm largura quando a lista carrega).
    QHeaderView* cabecalho = grade->horizontalHeader();
    for (const auto& c : colunas) {
        const int coluna = VendasTela::Coluna(dados, c.Campo);
        if (coluna >= 0)
            cabecalho->setSectionResizeMode(coluna, c.Largura > 0 ? QHeaderView::Interactive : QHeaderView::Stretch);
    }
}

// Um conjunto vazio com as colunas da grade (antes da primeira carga).
inline void ColunasVazias(QStandardItemModel* dados, const QList<VendasTela::TColunaGrade>& colunas)
{
    dados->clear();
    dados->setColumnCount(int(colunas.size()));
    for (int i = 0; i < colunas.size(); ++i) {
        dados->setHeaderData(i, Qt::Horizontal, colunas.at(i).Campo, Qt::UserRole);
        dados->setHeaderData(i, Qt::Horizontal, colunas.at(i).Campo, Qt::DisplayRole);
    }
}

} // namespace MDFCadastroTela
