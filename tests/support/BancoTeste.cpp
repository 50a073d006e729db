#include "tests/support/BancoTeste.h"

#include "data/FirebirdCliente.h"
#include "data/QuorSchema.h"
#include "tests/support/ServidorFirebird.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

namespace {

TParametrosConexao ParametrosEmbarcado(const QString& caminho)
{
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

// Modelo com todas as tabelas, criado uma vez por processo e copiado para
// cada teste (criar o esquema inteiro a cada teste seria lento).
std::once_flag g_modelo;
std::unique_ptr<QTemporaryDir> g_pastaModelo;
QString g_arquivoModelo;

QString ArquivoModelo()
{
    std::call_once(g_modelo, [] {
        g_pastaModelo = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/balvex-modelo-XXXXXX"));
        const QString caminho = g_pastaModelo->filePath(QStringLiteral("MODELO.fdb"));
        const TParametrosConexao p = ParametrosEmbarcado(caminho);
        CriaBancoFirebird(AcessoDe(p));
        {
            TQuorDB db(p);
            db.CriaTabelas();
        }
        LiberaConexoesOciosas();
        g_arquivoModelo = caminho;
    });
    return g_arquivoModelo;
}

} // namespace

TBancoTeste::TBancoTeste(bool comSchema)
{
    m_caminho = PastaPrograma() + QStringLiteral("/DB.fdb");
    m_parametros = ParametrosEmbarcado(m_caminho);
    Cria(comSchema);
}

TBancoTeste::TBancoTeste(TServidorFirebird& servidor, bool comSchema)
{
    QDir().mkpath(servidor.PastaDados());
    static int contador = 0;
    m_caminho = servidor.PastaDados() + QStringLiteral("/DB") + QString::number(++contador) + QStringLiteral(".fdb");
    QFile::remove(m_caminho);
    m_parametros.Tipo = TTipoConexao::tcRedeLinux;
    m_parametros.Servidor = QStringLiteral("127.0.0.1");
    m_parametros.Porta = servidor.Porta();
    m_parametros.LocalBanco = m_caminho;
    m_parametros.Usuario = servidor.Usuario();
    m_parametros.Senha = servidor.Senha();
    Cria(comSchema);
}

void TBancoTeste::Cria(bool comSchema)
{
    if (comSchema) {
        const QString modelo = ArquivoModelo();
        QFile::remove(m_caminho);
        if (!QFile::copy(modelo, m_caminho)) throw EQuor(QStringLiteral("Não foi possível copiar o banco modelo para ") + m_caminho);
        QFile::setPermissions(m_caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    } else {
        CriaBancoFirebird(AcessoDe(m_parametros));
    }
    DefineParametrosConexao(m_parametros);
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
    return db.Query.Eof() ? 0 : db.Query.Fields(0).AsInt64();
}
