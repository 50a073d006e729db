// A ordem do Tab em ordem de leitura: o encadeamento das telas em blocos e a
// conferência da volta do Tab que os testes das telas usam.
#include "tests/support/RodaETab.h"
#include "widgets/QuorOrdemTab.h"
#include "widgets/libBotao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ordem_tab_test {

namespace {

template <class T>
T* Cria(QWidget* pai, const char* nome)
{
    auto* w = new T(pai);
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

QStringList Nomes(const std::vector<QWidget*>& volta)
{
    QStringList nomes;
    for (QWidget* w : volta) nomes << w->objectName();
    return nomes;
}

void Mostra(QWidget& janela)
{
    janela.resize(640, 360);
    janela.show();
    QApplication::setActiveWindow(&janela);
    QApplication::processEvents();
}

// Três grupos (dois lado a lado e um embaixo, na largura toda) montados como
// as abas de configuração: os controles criados fora da ordem da tela (o
// número antes da escolha que fica acima dele; o campo com botão posto numa
// caixa depois de criado, o que o põe no fim da fila do foco).
TEST(OrdemTab, EncadeiaGrupoAGrupoNaOrdemDoArranjoQualquerQueSejaADeCriacao)
{
    QWidget janela;
    auto* g = new QGridLayout(&janela);
    auto* esquerda = Cria<QGroupBox>(&janela, "esquerda");
    auto* direita = Cria<QGroupBox>(&janela, "direita");
    auto* baixo = Cria<QGroupBox>(&janela, "baixo");
    auto* fe = new QFormLayout(esquerda);
    auto* marca = Cria<QCheckBox>(esquerda, "marca");
    auto* escolha = Cria<QComboBox>(esquerda, "escolha");
    auto* numero = Cria<QSpinBox>(esquerda, "numero");
    fe->addRow(marca);
    fe->addRow(QStringLiteral("Número"), numero);
    fe->addRow(QStringLiteral("Escolha"), escolha);
    auto* fd = new QFormLayout(direita);
    fd->addRow(QStringLiteral("Direita"), Cria<QLineEdit>(direita, "campoDireita"));
    auto* fb = new QFormLayout(baixo);
    auto* arquivo = Cria<QLineEdit>(baixo, "arquivo");
    auto* procura = Cria<QPushButton>(baixo, "procura");
    auto* senha = Cria<QLineEdit>(baixo, "senha");
    auto* comBotao = new QWidget(baixo);
    auto* h = new QHBoxLayout(comBotao);
    h->addWidget(arquivo, 1);
    h->addWidget(procura);
    fb->addRow(QStringLiteral("Arquivo"), comBotao);
    fb->addRow(QStringLiteral("Senha"), senha);
    g->addWidget(baixo, 1, 0, 1, 2);
    g->addWidget(direita, 0, 1);
    g->addWidget(esquerda, 0, 0);
    EncadeiaTab({esquerda, direita, baixo});
    Mostra(janela);

    EXPECT_EQ(Nomes(roda_e_tab::VoltaDoTab(marca)).join(QLatin1Char(' ')).toStdString(),
              "marca numero escolha campoDireita arquivo procura senha");
    EXPECT_EQ(roda_e_tab::FaltasDoTab(&janela).join(QLatin1Char('\n')).toStdString(), "");
}

// A conferência da ordem de leitura: duas colunas (arranjos lado a lado numa
// grade) se leem coluna a coluna; um passo para trás numa linha sai com os
// nomes e as posições dos dois controles.
TEST(OrdemTab, ConfereColunaAColunaENomeiaOPassoParaTras)
{
    QWidget janela;
    auto* g = new QGridLayout(&janela);
    auto* coluna1 = new QFormLayout();
    auto* coluna2 = new QFormLayout();
    auto* a1 = Cria<QLineEdit>(&janela, "a1");
    auto* a2 = Cria<QLineEdit>(&janela, "a2");
    auto* b1 = Cria<QLineEdit>(&janela, "b1");
    auto* c1 = Cria<QLineEdit>(&janela, "c1");
    auto* c2 = Cria<QLineEdit>(&janela, "c2");
    coluna1->addRow(QStringLiteral("A1"), a1);
    coluna1->addRow(QStringLiteral("A2"), a2);
    coluna2->addRow(QStringLiteral("B1"), b1);
    g->addLayout(coluna1, 0, 0);
    g->addLayout(coluna2, 0, 1);
    auto* linha = new QHBoxLayout();
    linha->addWidget(c1);
    linha->addWidget(c2);
    g->addLayout(linha, 1, 0, 1, 2);
    Mostra(janela);
    EXPECT_EQ(roda_e_tab::FaltasDoTab(&janela).join(QLatin1Char('\n')).toStdString(), "");

    // c2 antes de c1, na mesma linha.
    QWidget::setTabOrder(b1, c2);
    QWidget::setTabOrder(c2, c1);
    const QStringList faltas = roda_e_tab::FaltasDoTab(&janela);
    ASSERT_EQ(faltas.size(), 1) << faltas.join(QLatin1Char('\n')).toStdString();
    const QPoint p1 = c1->mapTo(&janela, QPoint(0, 0)), p2 = c2->mapTo(&janela, QPoint(0, 0));
    EXPECT_EQ(faltas.front(),
              QStringLiteral("tela: c2 (%1,%2) -> c1 (%3,%4)").arg(p2.x()).arg(p2.y()).arg(p1.x()).arg(p1.y()));
}


// O botão do programa conta como controle: tirado do Tab (só com o clique, ou
// sem foco nenhum) ele falta na volta, com o nome dele.
TEST(OrdemTab, BotaoDoProgramaForaDoTabFaltaNaVolta)
{
    QWidget janela;
    auto* h = new QHBoxLayout(&janela);
    auto* campo = Cria<QLineEdit>(&janela, "campo");
    auto* busca = Cria<TBotao>(&janela, "busca");
    busca->SetCaption(QStringLiteral("Buscar"));
    h->addWidget(campo);
    h->addWidget(busca);
    Mostra(janela);
    EXPECT_EQ(roda_e_tab::FaltasDoTab(&janela).join(QLatin1Char('\n')).toStdString(), "");

    struct TCaso {
        const char* nome;
        std::function<void()> tira;
    };
    const TCaso casos[] = {
        {"só com o clique", [busca] { busca->SetTabStop(false); }},
        {"sem foco", [busca] { busca->setFocusPolicy(Qt::NoFocus); }},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.tira();
        EXPECT_EQ(roda_e_tab::FaltasDoTab(&janela).join(QLatin1Char('\n')).toStdString(),
                  "tela: TBotao busca \"\" (0 vezes)");
        busca->SetTabStop(true);
    }
}

} // namespace

} // namespace ordem_tab_test
