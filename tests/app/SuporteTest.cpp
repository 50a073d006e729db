// Modo suporte: senha certa abre a janela de 420 s, errada é negada; as duas
// ficam na auditoria; contagem regressiva; encerramento antes do prazo.
#include "tests/app/AuditoriaTesteBase.h"

#include <gtest/gtest.h>

namespace suporte_test {

namespace {

// a senha padrão do suporte (o programa só guarda o seu resumo)
const QString SenhaPadrao = QStringLiteral("8085617");

class Suporte : public TesteAuditoriaBase {
protected:
    void SetUp() override
    {
        TesteAuditoriaBase::SetUp();
        agora = QDateTime(QDate(2024, 6, 1), QTime(10, 0, 0));
        DefineRelogioSuporte([this] { return agora; });
        Loga(4, QStringLiteral("PEDRO"));
    }
    QDateTime agora;
};

} // namespace

TEST_F(Suporte, SenhaErradaENegadaEAuditada)
{
    dialogos.RespondeTexto(QStringLiteral("000"));
    EXPECT_FALSE(PodeSuporte(QStringLiteral("liberar o suporte")));
    EXPECT_FALSE(SuporteLiberado());
    ASSERT_EQ(dialogos.Dialogos().size(), 2);
    const TDialogoRegistrado prompt = dialogos.Dialogos()[0];
    EXPECT_EQ(prompt.Tipo, TTipoDialogo::InputTexto);
    EXPECT_EQ(prompt.Titulo, QStringLiteral("Senha do suporte para liberar o suporte"));
    EXPECT_TRUE(prompt.Senha && prompt.Obrigatorio && !prompt.Minusculo);
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Senha do suporte inválida!"});
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("QuorCore.PodeSuporte: Linha: ")));
    EXPECT_EQ(LinhasAuditoria(), QStringList{"SUPORTE|SENHA|||Senha do suporte NEGADA para: liberar o suporte|4|PEDRO"});
}

TEST_F(Suporte, SenhaCertaAbreAJanelaDe420Segundos)
{
    int liberacoes = 0;
    DefineAoLiberarSuporte([&] { ++liberacoes; });
    dialogos.RespondeTexto(QStringLiteral("  ") + SenhaPadrao + QStringLiteral(" "));
    EXPECT_TRUE(PodeSuporte(QStringLiteral("abrir as Configurações")));
    EXPECT_EQ(liberacoes, 1);
    EXPECT_EQ(SegundosSuporte(), 420);
    EXPECT_EQ(LinhasAuditoria(), QStringList{"SUPORTE|LIBERACAO|||Suporte liberou: abrir as Configurações|4|PEDRO"});

    // Dentro da janela não pergunta nada.
    agora = agora.addSecs(300);
    EXPECT_TRUE(PodeSuporte(QStringLiteral("excluir a NF nº 5")));
    EXPECT_EQ(dialogos.Dialogos().size(), 1);

    agora = QDateTime(QDate(2024, 6, 1), QTime(10, 7, 0)).addMSecs(-1200);
    EXPECT_EQ(SegundosSuporte(), 2);
    EXPECT_EQ(TituloComSuporte(QStringLiteral("Balvex"), 75), QStringLiteral("Balvex   [ SUPORTE LIBERADO — 1:15 ]"));
    agora = QDateTime(QDate(2024, 6, 1), QTime(10, 7, 0));
    EXPECT_EQ(SegundosSuporte(), 0);
    agora = agora.addMSecs(1);
    EXPECT_FALSE(SuporteLiberado());
    // Depois do prazo pergunta de novo (e o fim da janela não gera linha).
    dialogos.Cancela(TTipoDialogo::InputTexto);
    EXPECT_FALSE(PodeSuporte(QStringLiteral("liberar o suporte")));
    EXPECT_EQ(LinhasAuditoria().size(), 1); // cancelar não é auditado
}

TEST_F(Suporte, EncerrarAntesDoPrazoAuditaUmaVez)
{
    EncerraSuporte(); // fechada: nada
    EXPECT_TRUE(LinhasAuditoria().isEmpty());
    dialogos.RespondeTexto(SenhaPadrao);
    ASSERT_TRUE(PodeSuporte(QStringLiteral("liberar o suporte")));
    EncerraSuporte();
    EncerraSuporte();
    EXPECT_FALSE(SuporteLiberado());
    EXPECT_EQ(SegundosSuporte(), 0);
    const QStringList linhas = LinhasAuditoria();
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[1], QStringLiteral("SUPORTE|LOGOUT|||Suporte encerrou a janela antes do prazo|4|PEDRO"));
    // O logout fecha a janela sem auditoria.
    dialogos.RespondeTexto(SenhaPadrao);
    ASSERT_TRUE(PodeSuporte(QStringLiteral("liberar o suporte")));
    LimpaPermissoes();
    EXPECT_FALSE(SuporteLiberado());
    EXPECT_EQ(LinhasAuditoria().size(), 3);
}

TEST(SuporteHash, SenhaGuardadaComoHashSalgado)
{
    const QString a = GeraHashSenha(QStringLiteral("12345"), 1000);
    const QString b = GeraHashSenha(QStringLiteral("12345"), 1000);
    EXPECT_TRUE(EhHashSenha(a));
    EXPECT_NE(a, b); // sal diferente
    EXPECT_FALSE(a.contains(QStringLiteral("12345")));
    EXPECT_TRUE(ConfereHashSenha(QStringLiteral("12345"), a));
    EXPECT_TRUE(ConfereHashSenha(QStringLiteral("12345"), b));
    for (const char* errada : {"1234", "123456", "", "12345 "})
        EXPECT_FALSE(ConfereHashSenha(QString::fromLatin1(errada), a)) << errada;
    for (const char* ruim : {"", "12345", "PBKDF2-SHA256$x$y$z", "PBKDF2-SHA256$0$AAAA$AAAA", "PBKDF2-SHA256$10$$AAAA"})
        EXPECT_FALSE(ConfereHashSenha(QStringLiteral("12345"), QString::fromLatin1(ruim))) << ruim;
}

// Máquina que ainda usa a senha padrão do suporte: o primeiro uso pede a
// senha nova (duas vezes), como o primeiro login do GERENTE; sem a troca a
// janela não abre e nada é gravado. Depois dela só a senha nova vale.
TEST_F(Suporte, PrimeiroUsoComASenhaPadraoPedeASenhaNova)
{
    struct Caso {
        const char* nome;
        QStringList respostas; // a senha padrão já dada; depois a nova e a confirmação
        QString aviso;         // vazio: trocou
    };
    const Caso casos[] = {
        {"desistiu", {}, QString()},
        {"em branco", {QStringLiteral("   ")}, QStringLiteral("Não foi informada a nova senha do suporte!")},
        {"a mesma", {SenhaPadrao}, QStringLiteral("A nova senha deve ser diferente da senha padrão!")},
        {"confirmação diferente", {QStringLiteral("551234"), QStringLiteral("551235")},
         QStringLiteral("A senha e a confirmação da senha devem ser iguais!")},
        {"trocou", {QStringLiteral("551234"), QStringLiteral(" 551234 ")}, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Config->SetSenhaSuporte(QString());
        ASSERT_TRUE(SenhaSuporteEhPadrao());
        dialogos.Limpa();
        dialogos.RespondeTexto(SenhaPadrao);
        for (const QString& r : c.respostas) dialogos.RespondeTexto(r);
        const bool trocou = QString::fromUtf8(c.nome) == QStringLiteral("trocou");
        if (c.respostas.isEmpty()) dialogos.Cancela(TTipoDialogo::InputTexto);
        EXPECT_EQ(PodeSuporte(QStringLiteral("abrir as Configurações")), trocou);
        EXPECT_EQ(SuporteLiberado(), trocou);
        ASSERT_GE(dialogos.Dialogos().size(), 2);
        EXPECT_EQ(dialogos.Dialogos()[1].Titulo, QStringLiteral("Primeiro acesso: defina a nova senha do suporte"));
        EXPECT_TRUE(dialogos.Dialogos()[1].Senha);
        EXPECT_EQ(dialogos.Avisos(), c.aviso.isEmpty() ? QStringList() : QStringList{c.aviso});
        EXPECT_EQ(SenhaSuporteEhPadrao(), !trocou);
        SuporteLiberadoAte = QDateTime();
    }
    // A nova fica na configuração da máquina, cifrada e só como resumo.
    const QString gravada = Config->GetSenhaSuporte();
    EXPECT_FALSE(gravada.contains(QStringLiteral("551234")));
    EXPECT_TRUE(EhHashSenha(Tools->Decodifica(gravada)));
    IniciaConfig(); // relida do Config.ini
    EXPECT_FALSE(SenhaSuporteEhPadrao());
    EXPECT_FALSE(ConfereSenhaSuporte(SenhaPadrao));
    EXPECT_TRUE(ConfereSenhaSuporte(QStringLiteral("551234")));
    EXPECT_TRUE(LinhasAuditoria().contains(
        QStringLiteral("SUPORTE|SENHA|||Senha do suporte trocada no primeiro acesso|4|PEDRO")));
    // Com a senha já trocada não pergunta mais nada além dela.
    dialogos.Limpa();
    dialogos.RespondeTexto(QStringLiteral("551234"));
    EXPECT_TRUE(PodeSuporte(QStringLiteral("liberar o suporte")));
    EXPECT_EQ(dialogos.Dialogos().size(), 1);
}

}  // namespace suporte_test
