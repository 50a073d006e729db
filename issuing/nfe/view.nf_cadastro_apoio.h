#pragma once
// Peças pequenas dos arquivos da tela de edição da NF: controles montados do
// mesmo jeito, os combos de código ("1 - Saída", dado do item = o código) e
// os valores na forma brasileira.
#include "data/QuorCore.h"
#include "platform/Currency.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

namespace NFCadastroTela {

inline QLineEdit* Edit(QWidget* pai, const QString& nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    return e;
}

inline QComboBox* Combo(QWidget* pai, const QString& nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    return c;
}

inline QLabel* Rotulo(QWidget* pai, const QString& nome, const QString& texto)
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(nome);
    return l;
}

// Troca os itens do combo pelas entradas "código - descrição", com o código
// como dado do item; nenhum item escolhido.
inline void PoeCodigos(QComboBox* combo, const QStringList& entradas)
{
    combo->clear();
    for (const QString& e : entradas) combo->addItem(e, e.section(QLatin1Char('-'), 0, 0).trimmed().toInt());
    combo->setCurrentIndex(-1);
}

// Escolhe o item do código (nenhum quando não há).
inline void SelecionaCodigo(QComboBox* combo, int codigo)
{
    combo->setCurrentIndex(combo->findData(codigo));
}

// Código do item escolhido; -1 sem escolha.
inline int CodigoCombo(QComboBox* combo)
{
    return combo->currentIndex() >= 0 ? combo->currentData().toInt() : -1;
}

// Escolhe o item do texto (sem caixa e sem espaços nas pontas); nenhum
// quando o texto é vazio ou não está no combo.
inline void LocalizaNoCombo(QComboBox* combo, const QString& texto)
{
    const QString t = texto.trimmed();
    combo->setCurrentIndex(t.isEmpty() ? -1 : combo->findText(t, Qt::MatchFixedString));
}

// Escolhe o município pelo código do IBGE (o dado do item) e, sem código ou
// sem ele na lista, pelo nome; nenhum quando nem um nem outro está na lista.
inline void EscolheMunicipio(QComboBox* combo, int codigo, const QString& nome)
{
    if (codigo > 0)
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemData(i).toInt() == codigo) {
                combo->setCurrentIndex(i);
                return;
            }
    LocalizaNoCombo(combo, nome);
}

// Põe no combo os municípios da UF escolhida. Quando a UF muda, o município
// que não é da UF nova sai da tela na hora: nada fica gravado com a UF de um
// e o município de outro, nem com um município que a tela não mostra.
void RecarregaMunicipios(QComboBox* uf, QComboBox* municipios);

// "1.234,56".
inline QString ValorMilhar(Currency valor)
{
    return valor.ParaTextoBR(2, true);
}

} // namespace NFCadastroTela

#include "widgets/view.vendas_comum.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>

namespace NFCadastroTela {

// Liga o delegado das colunas à grade (formatos e alinhamento).
inline void ConfiguraGrade(QTableView* grade, const QList<VendasTela::TColunaGrade>& colunas)
{
    grade->setItemDelegate(new VendasTela::TDelegadoVendas(grade, colunas));
}

// Depois de o modelo encher o conjunto: títulos, colunas, larguras e a primeira linha.
inline void MostraGrade(QTableView* grade, QStandardItemModel* dados, const QList<VendasTela::TColunaGrade>& colunas)
{
    VendasTela::ArrumaGrade(grade, dados, colunas);
    int fixas = 0;
    int livres = 0;
    for (const auto& c : colunas) {
        fixas += c.Largura;
        if (c.Largura == 0) ++livres;
    }
    // A coluna livre nunca mais estreita que o título dela (a grade ainda
    // escondida, numa aba que não está à vista, tem uma largura qualquer).
    QHeaderView* cab = grade->horizontalHeader();
    const QFontMetrics fc(cab->font());
    int minimo = 80;
    for (const auto& c : colunas)
        if (c.Largura == 0)
            minimo = std::max(minimo, fc.horizontalAdvance(c.Titulo)
                                          + 2 * cab->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cab) + 4);
    // Nem mais estreita que o que ela mostra (uma chave de acesso inteira),
    // também quando a grade é montada escondida.
    const QFontMetrics fl(grade->font());
    const int margem = 2 * grade->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grade) + 8;
    for (const auto& c : colunas) {
        const int coluna = c.Largura == 0 ? VendasTela::Coluna(dados, c.Campo) : -1;
        for (int l = 0; coluna >= 0 && l < dados->rowCount(); ++l)
            if (const QStandardItem* item = dados->item(l, coluna))
                minimo = std::max(minimo, fl.horizontalAdvance(item->text()) + margem);
    }
    const int resto = livres > 0 ? std::max(minimo, (grade->viewport()->width() - fixas) / livres) : 0;
    VendasTela::AjustaLarguras(grade, colunas, resto);
    VendasTela::PosicionaLinha(grade, dados->rowCount() > 0 ? 0 : -1);
}

} // namespace NFCadastroTela
