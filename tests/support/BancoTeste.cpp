/*
 * Creates the Firebird databases that tests run on and points the program's connection at them for
 * the life of a TBancoTeste. When the tables are wanted, ArquivoModelo builds a model file once
 * through CriaModelo and Cria copies it; otherwise Cria makes an empty database directly. Both
 * constructors fill in m_caminho and m_parametros first, because Cria works from those two.
 * DefineGravacaoForcada then changes the write mode only where the file's starting mode is not the
 * requested one.
 */
#include "tests/support/BancoTeste.h"

#include "data/FirebirdCliente.h"
#include "data/FirebirdStatus.h"
#include "data/QuorSchema.h"
#include "tests/support/ServidorFirebird.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

namespace {

TParametrosConexao ParametrosEmbarcado(const QString& caminho)
{
    // The password stays empty: the embedded engine does not check one, and DefineGravacaoForcada
    // leaves empty credentials out of its parameter block.
    TParametrosConexao p;
    p.Tipo = TTipoConexao::tcEmbarcado;
    p.LocalBanco = caminho;
    p.Usuario = QStringLiteral("SYSDBA");
    return p;
}

TAcessoBanco AcessoDe(const TParametrosConexao& p)
{
    TAcessoBanco a;
    a.Banco = TextoConexao(p);
    a.Usuario = p.Usuario;
    a.Senha = p.Senha;
    a.Embarcado = p.Tipo == TTipoConexao::tcEmbarcado;
    return a;
}

// Modelo com todas as tabelas, criado uma vez (por rodada do ctest, ou por
// processo fora dele) e copiado para cada teste: criar o esquema inteiro a
// cada teste seria lento.
std::once_flag g_modelo;
// Kept for the whole process: QTemporaryDir deletes its folder when destroyed, and later tests
// still copy the model from it.
std::unique_ptr<QTemporaryDir> g_pastaModelo;
QString g_arquivoModelo;

// Cria o modelo na pasta; devolve o erro (vazio quando deu certo).
QString CriaModelo(const QString& pasta)
{
    const QString caminho = pasta + QStringLiteral("/MODELO.fdb");
    const TParametrosConexao p = ParametrosEmbarcado(caminho);
    try {
        CriaBancoFirebird(AcessoDe(p));
        // As cópias herdam a gravação assíncrona do modelo.
        DefineGravacaoForcada(p, false);
        {
            // The inner block destroys db before LiberaConexoesOciosas runs, on success as well as
            // on an exception.
            TQuorDB db(p);
            db.CriaTabelas();
        }
    } catch (const std::exception& e) {
        LiberaConexoesOciosas();
        return QString::fromUtf8(e.what());
    }
    // The model is later copied as a plain file, so no idle connection may stay attached to it.
    LiberaConexoesOciosas();
    return {};
}

QString ArquivoModelo()
{
    // An exception leaves call_once unfinished, so the next test tries to build the model again.
    // An empty shared folder path means falling back to a folder of this process.
    std::call_once(g_modelo, [] {
        const QString compartilhada = PastaApoioCompartilhado(QStringLiteral("modelo"), QString(), CriaModelo);
        if (!compartilhada.isEmpty()) {
            g_arquivoModelo = compartilhada + QStringLiteral("/MODELO.fdb");
            return;
        }
        g_pastaModelo = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/balvex-modelo-XXXXXX"));
        const QString erro = CriaModelo(g_pastaModelo->path());
        if (!erro.isEmpty()) throw EQuor(QStringLiteral("Não foi possível criar o banco modelo: ") + erro);
        g_arquivoModelo = g_pastaModelo->filePath(QStringLiteral("MODELO.fdb"));
    });
    return g_arquivoModelo;
}

} // namespace

void DefineGravacaoForcada(const TParametrosConexao& p, bool forcada)
{
    const TAcessoBanco acesso = AcessoDe(p);
    TStatusFirebird st;
    Firebird::IXpbBuilder* dpb = UtilFirebird()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
    st.Verifica();
    if (!acesso.Usuario.isEmpty()) dpb->insertString(&st, isc_dpb_user_name, acesso.Usuario.toUtf8().constData());
    if (!acesso.Senha.isEmpty()) dpb->insertString(&st, isc_dpb_password, acesso.Senha.toUtf8().constData());
    // Restricts the attachment to the engine loaded in this process, with no network provider
    // tried.
    if (acesso.Embarcado) dpb->insertString(&st, isc_dpb_config, "Providers=Engine12");
    dpb->insertInt(&st, isc_dpb_force_write, forcada ? 1 : 0);
    // The bytes are copied because the builder's buffer ends with dispose(). Both dispose() here
    // and release() on the provider come before Verifica(), so an error does not leak them.
    const QByteArray bloco = st.Erro() ? QByteArray()
                                       : QByteArray(reinterpret_cast<const char*>(dpb->getBuffer(&st)),
                                                    int(dpb->getBufferLength(&st)));
    dpb->dispose();
    st.Verifica();
    Firebird::IProvider* prov = MasterFirebird()->getDispatcher();
    Firebird::IAttachment* anexo = prov->attachDatabase(&st, acesso.Banco.toUtf8().constData(), unsigned(bloco.size()),
                                                        reinterpret_cast<const unsigned char*>(bloco.constData()));
    prov->release();
    st.Verifica();
    anexo->detach(&st);
    // A successful detach already frees the attachment; it must be released by hand only when
    // detach failed.
    if (st.Erro()) anexo->release();
}

TBancoTeste::TBancoTeste(bool comSchema, TGravacao gravacao)
{
    m_caminho = PastaPrograma() + QStringLiteral("/DB.fdb");
    m_parametros = ParametrosEmbarcado(m_caminho);
    Cria(comSchema, gravacao);
}

TBancoTeste::TBancoTeste(TServidorFirebird& servidor, bool comSchema, TGravacao gravacao)
{
    QDir().mkpath(servidor.PastaDados());
    static int contador = 0;
    // The counter gives each database of the process its own file: DB1.fdb, DB2.fdb and so on. It
    // restarts with the process, so a file left by an earlier run is removed first.
    m_caminho = servidor.PastaDados() + QStringLiteral("/DB") + QString::number(++contador) + QStringLiteral(".fdb");
    QFile::remove(m_caminho);
    m_parametros.Tipo = TTipoConexao::tcRedeLinux;
    m_parametros.Servidor = QStringLiteral("127.0.0.1");
    m_parametros.Porta = servidor.Porta();
    m_parametros.LocalBanco = m_caminho;
    m_parametros.Usuario = servidor.Usuario();
    m_parametros.Senha = servidor.Senha();
    Cria(comSchema, gravacao);
}

void TBancoTeste::Cria(bool comSchema, TGravacao gravacao)
{
    if (comSchema) {
        const QString modelo = ArquivoModelo();
        // QFile::copy refuses to overwrite an existing file.
        QFile::remove(m_caminho);
        if (!QFile::copy(modelo, m_caminho)) throw EQuor(QStringLiteral("Não foi possível copiar o banco modelo para ") + m_caminho);
        QFile::setPermissions(m_caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
        // The copy arrives with asynchronous writes from the model, so only Forcada needs a
        // change; in the other branch it is the reverse.
        if (gravacao == TGravacao::Forcada) DefineGravacaoForcada(m_parametros, true);
    } else {
        // Criado pelo cliente com a gravação forçada ligada (padrão do Firebird).
        CriaBancoFirebird(AcessoDe(m_parametros));
        if (gravacao == TGravacao::Assincrona) DefineGravacaoForcada(m_parametros, false);
    }
    // Comes last, so the program is pointed only at a finished database. If something above
    // throws, the destructor does not run and there is no setting to undo.
    DefineParametrosConexao(m_parametros);
}

bool TBancoTeste::GravacaoForcada() const
{
    return Inteiro(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")) == 1;
}

TBancoTeste::~TBancoTeste()
{
    DefineParametrosConexao(std::nullopt);
    LiberaConexoesOciosas();
}

void TBancoTeste::Executa(const QString& sql) const
{
    TQuorDB db(m_parametros);
    db.ExecuteSQL(sql, true);
}

int64_t TBancoTeste::Inteiro(const QString& sql) const
{
    TQuorDB db(m_parametros);
    db.OpenSQL(sql);
    // A query with no rows gives 0, which the caller cannot tell from a stored zero.
    return db.Query.Eof() ? 0 : db.Query.Fields(0).AsInt64();
}
