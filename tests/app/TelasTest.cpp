// Troca de telas da janela principal: a tabela das 55 telas, a troca
// enfileirada, os campos de passagem e a tela que falha ao iniciar.
#include "app/QuorCore.h"
#include "app/QuorTelas.h"
#include "app/view.principal.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Tela de teste que registra o que a troca faz com ela e o que leu dos
// campos de passagem durante o início.
class TTelaRegistro : public TPadraoView {
public:
    explicit TTelaRegistro(QWidget* dono) : TPadraoView(dono) { Passos << "Create"; }
    int GetID() override { return m_id; }
    void SetID(int id) override
    {
        m_id = id;
        Passos << QStringLiteral("SetID(%1)").arg(id);
    }
    int GetModo() override { return m_modo; }
    void SetModo(int modo) override
    {
        m_modo = modo;
        Passos << QStringLiteral("SetModo(%1)").arg(modo);
    }
    void Iniciar() override
    {
        Passos << "Iniciar";
        if (PrincipalView) LidoNoInicio = PrincipalView->IDSelecionado;
        if (Falha) throw EQuor(QStringLiteral("falhou ao iniciar"));
    }

    QStringList Passos;
    int LidoNoInicio = -1;
    bool Falha = false;
    int m_id = 0;
    int m_modo = 0;
};

class Telas : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        janela = std::make_unique<TPrincipalView>(nullptr, false);
    }
    void TearDown() override
    {
        for (int n : trocadas) DefineFabricaTela(n, {});
        janela.reset();
        Config.reset();
        Dox.reset();
        TesteComDialogos::TearDown();
    }

    // Fábrica de teste para a tela n; guarda a última tela criada.
    void Registra(int n, bool falha = false)
    {
        trocadas << n;
        DefineFabricaTela(
            n,
            [this, falha](QWidget* dono) {
                auto* t = new TTelaRegistro(dono);
                t->Falha = falha;
                ultima = t;
                return t;
            },
            [](TPadraoView* t) { static_cast<TTelaRegistro*>(t)->Passos << "Ajusta"; });
    }

    // Roda as trocas enfileiradas (e as liberações das telas velhas).
    static void Processa()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void Abre(int n)
    {
        janela->AbreTela(n);
        Processa();
    }

    std::unique_ptr<TPrincipalView> janela;
    QPointer<TTelaRegistro> ultima;
    QList<int> trocadas;
};

} // namespace

TEST(TabelaTelas, NumerosClassesEPassos)
{
    int pendentes = 0;
    for (int n = 0; n < QuantidadeTelas; ++n) {
        const TTela* t = Tela(n);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Numero, n);
        EXPECT_EQ(t->Classe.isEmpty(), n == 0) << n;
        if (t->Pendente()) ++pendentes;
    }
    EXPECT_EQ(Tela(-1), nullptr);
    EXPECT_EQ(Tela(55), nullptr);
    EXPECT_EQ(TelasPendentes().size(), pendentes);

    struct Caso {
        int n;
        const char* classe;
        bool id, modo, inicia, enter;
    };
    const Caso casos[] = {
        {0, "", false, false, false, true},
        {1, "TLoginView", false, false, true, false},
        {2, "TInicioView", false, false, false, true},
        {5, "TClienteCadastroView", true, true, true, false},
        {8, "TProdutoView", true, false, true, true},
        {15, "TDespesaView", false, false, true, true},
        {25, "TCaixaMovimentoView", false, false, true, false},
        {26, "TCaixaMovimentoView", false, false, true, false},
        {28, "TContasPagarView", false, false, true, true},
        {29, "TNFView", false, false, true, true},
        {32, "TNFCadastroView", true, true, true, false},
        {37, "TImportaEstoqueXmlCadastroView", true, false, true, true},
        {42, "TCTCadastroView", true, true, true, false},
        {51, "TPedidoListaView", false, false, true, true},
        {54, "TChangeLogView", false, false, true, false},
    };
    for (const Caso& c : casos) {
        const TTela* t = Tela(c.n);
        EXPECT_EQ(t->Classe, QString::fromLatin1(c.classe)) << c.n;
        EXPECT_EQ(t->UsaID, c.id) << c.n;
        EXPECT_EQ(t->UsaModo, c.modo) << c.n;
        EXPECT_EQ(t->Inicia, c.inicia) << c.n;
        EXPECT_EQ(t->AcaoEnter, c.enter) << c.n;
    }
}

TEST_F(Telas, MesmoNumeroNaoFazNada)
{
    Registra(4);
    Abre(4);
    ASSERT_TRUE(ultima);
    TTelaRegistro* primeira = ultima;
    const int criadas = janela->TelasCriadas();

    janela->IDTela = 7;
    janela->AbreTela(4);
    Processa();
    EXPECT_EQ(janela->TelasCriadas(), criadas);
    EXPECT_EQ(janela->FrameAtual.data(), primeira);
    EXPECT_EQ(janela->IDTela, 7) << "nada foi trocado, nada foi limpo";

    // A tela 0 no começo também não troca nada.
    TPrincipalView outra(nullptr, false);
    const int antes = outra.TelasCriadas();
    outra.AbreTela(0);
    Processa();
    EXPECT_EQ(outra.TelasCriadas(), antes);
    EXPECT_EQ(outra.TelaAtual, 0);
}

TEST_F(Telas, CamposDePassagemLidosNoInicioELimposDepois)
{
    Registra(5);
    janela->IDTela = 12;
    janela->ModoTela = 2;
    janela->TelaRetorno = 20;
    janela->IDRetorno = 3;
    janela->IDSelecionado = 9;
    janela->TelaVoltar = 16;

    janela->AbreTela(5);
    EXPECT_EQ(janela->TelaAtual, 0) << "a troca é enfileirada";
    EXPECT_EQ(ultima.data(), nullptr);
    Processa();

    ASSERT_TRUE(ultima);
    EXPECT_EQ(ultima->Passos, (QStringList{"Create", "Ajusta", "SetID(12)", "SetModo(2)", "Iniciar"}));
    EXPECT_EQ(ultima->LidoNoInicio, 9);
    EXPECT_EQ(janela->TelaAtual, 5);
    EXPECT_EQ(janela->FrameAtual.data(), ultima.data());
    EXPECT_EQ(janela->IDTela, 0);
    EXPECT_EQ(janela->ModoTela, 0);
    EXPECT_EQ(janela->TelaRetorno, 0);
    EXPECT_EQ(janela->IDRetorno, 0);
    EXPECT_EQ(janela->IDSelecionado, 0);
    EXPECT_EQ(janela->TelaVoltar, 16) << "TelaVoltar sobrevive às trocas";
    EXPECT_FALSE(janela->ActionEnter->isEnabled()) << "tela 5 não religa o Enter";

    // Tela só com Iniciar: nada de SetID/SetModo.
    Registra(3);
    janela->IDTela = 4;
    Abre(3);
    ASSERT_TRUE(ultima);
    EXPECT_EQ(ultima->Passos, (QStringList{"Create", "Ajusta", "Iniciar"}));
    EXPECT_EQ(janela->IDTela, 0);
}

TEST_F(Telas, AcaoEnterPorTelaEVariasTrocasNoMesmoTratador)
{
    Abre(1);
    EXPECT_FALSE(janela->ActionEnter->isEnabled());
    Abre(2);
    EXPECT_TRUE(janela->ActionEnter->isEnabled());
    Abre(1);
    EXPECT_FALSE(janela->ActionEnter->isEnabled());
    Abre(0);
    EXPECT_TRUE(janela->ActionEnter->isEnabled());
    EXPECT_EQ(janela->FrameAtual.data(), nullptr);

    // Três pedidos no mesmo tratador: rodam em ordem, a última vence e as
    // telas anteriores são liberadas.
    // A última é uma tela ainda pendente (a de número mais alto).
    const QList<int> pendentes = TelasPendentes();
    if (pendentes.isEmpty()) GTEST_SKIP() << "todas as telas já estão no programa";
    const int ultimaPendente = pendentes.last();
    Registra(10);
    Registra(11);
    janela->AbreTela(10);
    janela->AbreTela(11);
    janela->AbreTela(ultimaPendente);
    Processa();
    EXPECT_EQ(janela->TelaAtual, ultimaPendente);
    auto* pendente = qobject_cast<TTelaPendente*>(janela->FrameAtual.data());
    ASSERT_NE(pendente, nullptr) << "a tela " << ultimaPendente << " ainda é pendente";
    EXPECT_EQ(pendente->Numero(), ultimaPendente);
    EXPECT_TRUE(pendente->Texto().contains(QStringLiteral("ainda não está disponível")));
    EXPECT_EQ(janela->PanelViews->findChildren<TPadraoView*>().size(), 1) << "só uma tela existe";
}

TEST_F(Telas, TelaQueFalhaAoIniciarDeixaAJanelaUsavel)
{
    Registra(8, true);
    janela->IDTela = 5;
    janela->IDSelecionado = 2;
    Abre(8);

    ASSERT_TRUE(ultima);
    EXPECT_EQ(janela->TelaAtual, 8);
    EXPECT_EQ(janela->FrameAtual.data(), ultima.data());
    EXPECT_EQ(janela->IDTela, 0);
    EXPECT_EQ(janela->IDSelecionado, 0);
    EXPECT_TRUE(janela->PanelViews->updatesEnabled());
    EXPECT_FALSE(janela->ActionEnter->isEnabled());
    ASSERT_EQ(dialogos.Erros().size(), 1);
    EXPECT_TRUE(dialogos.Erros().first().startsWith(QStringLiteral("Erro Inesperado: falhou ao iniciar\r\n\r\n")));

    // A janela segue trocando de tela.
    Abre(2);
    EXPECT_EQ(janela->TelaAtual, 2);
    EXPECT_TRUE(janela->ActionEnter->isEnabled());
    EXPECT_EQ(ultima.data(), nullptr) << "a tela que falhou foi liberada";
}

TEST_F(Telas, DeslogarVoltaATelaZero)
{
    janela->AbreTela(13);
    Processa();
    EXPECT_EQ(janela->TelaAtual, 13);
    janela->AtualizaLogin(false);
    Processa();
    EXPECT_EQ(janela->TelaAtual, 0);
    EXPECT_EQ(janela->FrameAtual.data(), nullptr);
    EXPECT_FALSE(janela->MenuClientes->isEnabled());
    EXPECT_TRUE(janela->MenuLogin->isEnabled());

    // Enter na tela vazia, deslogado: a tela de login.
    janela->setEnabled(true);
    QTest::keyClick(janela.get(), Qt::Key_Return);
    Processa();
    EXPECT_EQ(janela->TelaAtual, 1);
    EXPECT_FALSE(janela->ActionEnter->isEnabled());
    // Na tela de login o Enter da janela não age.
    QTest::keyClick(janela.get(), Qt::Key_Return);
    Processa();
    EXPECT_EQ(janela->TelaAtual, 1);
}
