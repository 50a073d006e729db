// O backup da saída numa instalação nova com o banco embarcado padrão: o
// usuário entrou, o envio em segundo plano das NFC-e está ligado, uma tela
// está aberta, e ele fecha o programa ("Deseja realmente sair do Sistema?"
// Sim). O .fbk fica na pasta de backup e restaura com as mesmas linhas.
#include "tests/aceitacao/InstalacaoNova.h"

#include "app/view.principal.h"
#include "data/QuorCore.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "issuing/nfe/controller.nf_contingencia.h"
#include "tests/support/CertificadosTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace backup_saida_test {

namespace {

using BackupNaSaida = InstalacaoNova;

bool EsperaAte(const std::function<bool()>& condicao, int limiteMs)
{
    QElapsedTimer t;
    t.start();
    while (!condicao()) {
        if (t.elapsed() > limiteMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

TEST_F(BackupNaSaida, FecharOProgramaDeixaUmBackupQueRestauraComAsMesmasLinhas)
{
    // As configurações fiscais ligam o envio em segundo plano (NFC-e ativa).
    janela->AtualizaMenusFiscais();
    ASSERT_TRUE(janela->EnvioContingencia && janela->EnvioContingencia->Ligado());
    // Uma rodada do envio já passou (a primeira sai logo): a thread dele usou o banco.
    ASSERT_TRUE(EsperaAte([this] { return !janela->EnvioContingencia->Rodando(); }, 20000));
    // Uma tela com os dados abertos, como o usuário deixa ao sair.
    QCoreApplication::processEvents();
    janela->AbreTela(TTelaId::Caixa);
    ASSERT_TRUE(EsperaAte([this] { return janela->TelaAtual == TTelaId::Caixa; }, 20000));
    QCoreApplication::processEvents();
    // A tela segura a conexão dela: o motor embarcado tem o arquivo aberto
    // neste processo quando o usuário pede para sair.
    ASSERT_GT(AnexosEmUso(), 0) << Dialogos();

    const QStringList contagens = {QStringLiteral("SELECT COUNT(*) FROM MUNICIPIOS"),
                                   QStringLiteral("SELECT COUNT(*) FROM USUARIOS"),
                                   QStringLiteral("SELECT COUNT(*) FROM CONFIG")};
    QStringList antes;
    for (const QString& sql : contagens) antes << Valor(sql);
    ASSERT_GT(antes[0].toInt(), 5500);

    dialogos.RespondeConfirma(true);
    janela->close();
    ASSERT_TRUE(EsperaAte([this] { return janela->SaidaConfirmada; }, 50000)) << Dialogos();
    EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("Backup realizado com sucesso!")}) << Dialogos();

    const QFileInfoList fbks =
        QDir(pasta.Arquivo(QStringLiteral("bkp"))).entryInfoList({QStringLiteral("*.fbk")}, QDir::Files);
    ASSERT_EQ(fbks.size(), 1) << Dialogos();

    // Restaurado noutro arquivo, o backup tem as mesmas linhas.
    const QString restaurado = pasta.Arquivo(QStringLiteral("restaurado.fdb"));
    QByteArray saida;
    ASSERT_EQ(TCertificadosTeste::Rodar(QStringLiteral("gbak"), {QStringLiteral("-c"), QStringLiteral("-user"),
                                                                QStringLiteral("SYSDBA"), fbks[0].absoluteFilePath(),
                                                                restaurado},
                                        &saida),
              0)
        << saida.toStdString();
    TParametrosConexao pc;
    pc.Tipo = TTipoConexao::tcEmbarcado;
    pc.LocalBanco = restaurado;
    QStringList depois;
    {
        TQuorDB db(pc);
        for (const QString& sql : contagens) {
            ASSERT_TRUE(db.OpenSQL(sql));
            depois << db.Query.Fields(0).AsString();
        }
        db.Conexao.Commit();
    }
    EXPECT_EQ(depois, antes);
}

} // namespace backup_saida_test
