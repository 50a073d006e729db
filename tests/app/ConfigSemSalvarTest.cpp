// Configurações deixadas com o Esc: o que foi digitado e não salvo não se
// perde sem pergunta, logado ou não; sem mudança, o Esc sai direto. A
// fantasia não é preenchida com a razão.
#include "app/view.config.h"
#include "tests/app/JanelaMenuTeste.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace config_sem_salvar_test {

namespace {

class ConfigSemSalvar : public JanelaMenuTeste {
protected:
    QList<TTelaId> TelasReais() const override { return {TTelaId::Configuracoes}; }
    TConfigView* AbreConfig()
    {
        janela->AbreTela(TTelaId::Configuracoes);
        Processa();
        return qobject_cast<TConfigView*>(janela->FrameAtual.data());
    }
    void Esc()
    {
        janela->setEnabled(true);
        // A tecla vai para a tela aberta, como a do usuário.
        QWidget* alvo = janela->FrameAtual ? static_cast<QWidget*>(janela->FrameAtual.data()) : janela.get();
        QTest::keyClick(alvo, Qt::Key_Escape);
        Processa();
    }
};

} // namespace

TEST_F(ConfigSemSalvar, EscPerguntaAntesDePerderOQueNaoFoiSalvo)
{
    for (const bool logado : {true, false}) {
        SCOPED_TRACE(logado ? "logado" : "sem usuário");
        if (logado) Entra();
        const TTelaId fora = logado ? TTelaId::Inicio : TTelaId::Nenhuma;

        // Sem mudança: sai sem perguntar.
        ASSERT_TRUE(AbreConfig());
        Esc();
        EXPECT_EQ(janela->TelaAtual, fora);
        EXPECT_TRUE(dialogos.Dialogos().isEmpty());

        // Mudança na aba Emissor e na Fiscal: pergunta nomeando as duas;
        // "Não" fica na tela com o que foi digitado.
        TConfigView* t = AbreConfig();
        ASSERT_TRUE(t);
        const QString razao = logado ? QStringLiteral("MERCADO NOVO LTDA") : QStringLiteral("MERCADO OUTRO LTDA");
        t->EditRazao->setText(razao);
        t->EditIDCSC->setText(QStringLiteral("000002"));
        dialogos.RespondeConfirma(false);
        Esc();
        ASSERT_EQ(dialogos.Dialogos().size(), 1);
        EXPECT_EQ(dialogos.Dialogos().front().Tipo, TTipoDialogo::Confirma);
        EXPECT_TRUE(dialogos.Dialogos().front().Texto.contains(QStringLiteral("nas abas Emissor e Fiscal")))
            << dialogos.Dialogos().front().Texto.toStdString();
        ASSERT_EQ(janela->TelaAtual, TTelaId::Configuracoes);
        EXPECT_EQ(t->EditRazao->text(), razao);

        // Depois de salvar a aba, só a outra conta; "Sim" sai sem gravar.
        dialogos.Limpa();
        t->btnSalvarEmissorClick();
        EXPECT_EQ(t->AbasNaoSalvas(), QStringList{QStringLiteral("Fiscal")});
        dialogos.Limpa();
        dialogos.RespondeConfirma(true);
        t->btnFecharClick();
        Processa();
        ASSERT_EQ(dialogos.Dialogos().size(), 1);
        EXPECT_TRUE(dialogos.Dialogos().front().Texto.contains(QStringLiteral("na aba Fiscal.")))
            << dialogos.Dialogos().front().Texto.toStdString();
        EXPECT_EQ(janela->TelaAtual, fora);
        EXPECT_NE(Config->GetNFIdCSC(), QStringLiteral("000002"));
        dialogos.Limpa();
        if (logado) janela->AtualizaLogin(false);
        Processa();
    }
}

TEST_F(ConfigSemSalvar, FantasiaNaoVemPreenchidaComARazao)
{
    TConfigView* t = AbreConfig();
    ASSERT_TRUE(t);
    t->EditFantasia->clear();
    t->EditRazao->setText(QStringLiteral("mercado bom preço ltda"));
    t->EditRazaoExit();
    EXPECT_EQ(t->EditRazao->text(), QStringLiteral("MERCADO BOM PREÇO LTDA"));
    EXPECT_EQ(t->EditFantasia->text(), QString());
}

} // namespace config_sem_salvar_test
