// Restauração de um ".fbk": o julgamento da saída do gbak (com um gbak de
// mentira no PATH) e a thread de restauração com os seus diálogos.
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "data/thread.restaura.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace restaura_test {

namespace {

// gbak de mentira, na frente do PATH enquanto o objeto vive: grava um pedaço
// de banco no último argumento (o arquivo que cria), imprime o texto dado e
// termina com o código dado; anota os argumentos em chamadas.log.
class TGbakFalso {
public:
    TGbakFalso(const QByteArray& saida, int codigo) : m_path(qgetenv("PATH"))
    {
        QFile f(m_dir.filePath(QStringLiteral("gbak")));
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\necho \"$*\" >> '" + QFile::encodeName(m_dir.filePath(QStringLiteral("chamadas.log"))) + "'\n");
        f.write("for a; do ultimo=\"$a\"; done\nprintf 'BANCO' > \"$ultimo\"\n");
        if (!saida.isEmpty()) f.write("printf '%s\\n' '" + saida + "'\n");
        f.write("exit " + QByteArray::number(codigo) + "\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
    }
    ~TGbakFalso() { qputenv("PATH", m_path); }
    QString Chamadas() const
    {
        QFile f(m_dir.filePath(QStringLiteral("chamadas.log")));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).trimmed();
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

// Arquivos da pasta com o nome do banco restaurado (o pedido e os temporários).
QStringList ArquivosDa(const QString& pasta)
{
    return QDir(pasta).entryList({QStringLiteral("*NOVO*")}, QDir::Files | QDir::Hidden);
}

QString MensagemDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EQuor& e) {
        return e.Mensagem();
    }
    return QString();
}

class Restaura : public TesteComDialogos {
protected:
    TBancoTeste banco;
    QString origem = pasta.Arquivo(QStringLiteral("copia.fbk"));
    QString destino = pasta.Arquivo(QStringLiteral("NOVO.fdb"));
};

} // namespace

TEST_F(Restaura, JulgamentoDaSaidaDoGbak)
{
    const QString falhou = QStringLiteral("Erro ao efetuar a restauração, informe o Suporte Imediatamente!");
    const QString talvez = QStringLiteral("A restauração pode ter falhado, informe ao suporte o mais rápido possível!");
    const struct {
        const char* saida;
        int codigo;
        QString frase; // vazia: sucesso
    } casos[] = {
        {"gbak:restoring index X\ngbak: Error: arquivo corrompido\ngbak:finishing, closing, and going home", 0,
         falhou + QStringLiteral("\rErro: gbak: Error: arquivo corrompido")},
        {"gbak:restoring data for table VENDAS\ngbak:erro qualquer", 0, falhou + QStringLiteral("\rErro: gbak:erro qualquer")},
        {"gbak:restoring domain RDB$29\ngbak:restoring index IDX_X", 0, talvez},
        {"", 0, falhou + QStringLiteral("\rErro: Erro: A restauração não retornou nada!")},
        {"gbak:finishing, closing, and going home", 1,
         QStringLiteral("Erro ao realizar a restauração\rErro: gbak:finishing, closing, and going home")},
        {"gbak:restoring index X\ngbak:FINISHING, closing, and going home", 0, QString()},
    };
    for (const auto& c : casos) {
        TGbakFalso gbak(QByteArray(c.saida), c.codigo);
        TQuorDB db;
        QString retorno;
        const QString msg = MensagemDe([&] { db.Restaura(origem, destino, retorno); });
        if (c.frase.isEmpty()) {
            EXPECT_TRUE(msg.isEmpty()) << c.saida << " -> " << msg.toStdString();
            EXPECT_TRUE(db.OperacaoOK);
            EXPECT_EQ(retorno.trimmed(), QString::fromUtf8(c.saida));
            // O banco criado pelo gbak recebe o nome pedido; nada mais fica.
            EXPECT_EQ(ArquivosDa(pasta.Caminho()), QStringList{QStringLiteral("NOVO.fdb")});
            ASSERT_TRUE(QFile::remove(destino));
        } else {
            EXPECT_TRUE(msg.startsWith(QStringLiteral("TQuorDB - Restaura: Linha: "))) << msg.toStdString();
            EXPECT_EQ(msg.section(QLatin1Char('\r'), 1), c.frase) << c.saida;
            EXPECT_FALSE(db.OperacaoOK);
            // Nem o nome pedido nem o arquivo parcial do gbak ficam.
            EXPECT_EQ(ArquivosDa(pasta.Caminho()), QStringList()) << c.saida;
        }
        if (QByteArray(c.saida).isEmpty() && c.codigo == 0) {
            EXPECT_EQ(retorno, QStringLiteral("Erro: A restauração não retornou nada!\r\nInforme o suporte imediatamente!"));
        }
        // Criação a partir da cópia, com versão e detalhes; usuário e senha
        // vão pelo ambiente, nunca nos argumentos.
        // O gbak cria um arquivo temporário na pasta do destino.
        const QString chamadas = gbak.Chamadas();
        EXPECT_TRUE(chamadas.startsWith(QStringLiteral("-c -z -v ") + origem + QLatin1Char(' ') + pasta.Caminho() +
                                        QStringLiteral("/.NOVO.fdb.restaurando-")))
            << chamadas.toStdString();
    }
}

// Disco cheio no meio do restore: o motivo do gbak chega à mensagem, o banco
// parcial é apagado, e um arquivo que já tinha o nome pedido fica intocado.
TEST_F(Restaura, DiscoCheioMostraOMotivoENaoDeixaArquivo)
{
    TGbakFalso gbak("gbak:restoring data for table VENDAS\n"
                    "gbak: ERROR:I/O error during \"write\" operation for file \"NOVO\"\n"
                    "gbak: ERROR:    No space left on device\n"
                    "gbak:Exiting before completion due to errors",
                    1);
    TQuorDB db;
    QString retorno;
    const QString msg = MensagemDe([&] { db.Restaura(origem, destino, retorno); });
    EXPECT_EQ(msg.section(QLatin1Char('\r'), 1),
              QStringLiteral("Erro ao realizar a restauração\rErro: gbak: ERROR:I/O error during \"write\" operation for file "
                             "\"NOVO\"\rgbak: ERROR:    No space left on device\rgbak:Exiting before completion due to errors"));
    EXPECT_FALSE(db.OperacaoOK);
    EXPECT_EQ(ArquivosDa(pasta.Caminho()), QStringList());

    // Um arquivo com o nome pedido que apareceu durante o restore não é sobrescrito.
    TGbakFalso bom("gbak:finishing, closing, and going home", 0);
    {
        QFile outro(destino);
        ASSERT_TRUE(outro.open(QIODevice::WriteOnly));
        outro.write("OUTRO");
    }
    const QString recusa = MensagemDe([&] { db.Restaura(origem, destino, retorno); });
    EXPECT_TRUE(recusa.contains(QStringLiteral("já existe um arquivo com esse nome"))) << recusa.toStdString();
    EXPECT_EQ(ArquivosDa(pasta.Caminho()), QStringList{QStringLiteral("NOVO.fdb")});
    QFile outro(destino);
    ASSERT_TRUE(outro.open(QIODevice::ReadOnly));
    EXPECT_EQ(outro.readAll(), QByteArray("OUTRO"));
}

TEST_F(Restaura, ThreadMostraSucessoComOBancoGerado)
{
    TGbakFalso gbak("gbak:finishing, closing, and going home", 0);
    QPointer<TRestauraThread> t = new TRestauraThread;
    t->Origem = origem;
    t->Destino = destino;
    QEventLoop laco;
    QObject::connect(t.data(), &QThread::finished, &laco, &QEventLoop::quit);
    QTimer::singleShot(20000, &laco, &QEventLoop::quit);
    t->start();
    laco.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(t.isNull()) << "a thread não se liberou";
    ASSERT_EQ(dialogos.Dialogos().size(), 1);
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Sucesso);
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Restauração concluída com sucesso!\rBanco gerado em: ") + destino);
}

TEST_F(Restaura, ThreadMostraOErroComAMensagemDaFalha)
{
    TGbakFalso gbak("gbak:restoring index X", 0);
    QPointer<TRestauraThread> t = new TRestauraThread;
    t->Origem = origem;
    t->Destino = destino;
    QEventLoop laco;
    QObject::connect(t.data(), &QThread::finished, &laco, &QEventLoop::quit);
    QTimer::singleShot(20000, &laco, &QEventLoop::quit);
    t->start();
    laco.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(t.isNull());
    ASSERT_EQ(dialogos.Erros().size(), 1);
    const TDialogoRegistrado erro = dialogos.Ultimo();
    EXPECT_TRUE(erro.Titulo.startsWith(QStringLiteral("TRestauraThread - onSyncErro: Linha: "))) << erro.Titulo.toStdString();
    EXPECT_TRUE(erro.Texto.startsWith(QStringLiteral("Erro ao restaurar o backup!\rErro: TQuorDB - Restaura: Linha: ")))
        << erro.Texto.toStdString();
    EXPECT_TRUE(erro.Texto.endsWith(QStringLiteral("\rA restauração pode ter falhado, informe ao suporte o mais rápido possível!")));
}

}  // namespace restaura_test
