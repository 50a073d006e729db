#pragma once
// Apoio dos testes do componente base: um componente de NF-e mínimo (as
// configurações da NF-e, o prefixo "NFe" e os nomes de schema de alguns
// serviços) e a leitura das fixtures de tests/fiscal_engine/dados/dfe.
#include "fiscal/engine/DoxDFe.h"
#include "fiscal/nfe/DoxNFeConfiguracoes.h"

#include "tests/support/PastaTemporaria.h"

#include <QFile>
#include <QString>
#include <ostream>

inline QByteArray LerFixtureDFe(const QString& nome)
{
    QFile f(PastaFontes() + QStringLiteral("/tests/fiscal_engine/dados/dfe/") + nome);
    if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "fixture ausente: " << nome.toStdString();
    return f.readAll();
}

inline QString CaminhoFixtureDFe(const QString& nome)
{
    return PastaFontes() + QStringLiteral("/tests/fiscal_engine/dados/dfe/") + nome;
}

class TDoxDFeTeste : public TDoxDFe {
public:
    // comSchemas: os serviços de status e de autorização têm nome de schema.
    explicit TDoxDFeTeste(bool comSchemas = false) : TDoxDFe(TAdiarCriacao{}), m_ComSchemas(comSchemas)
    {
        Criar();
    }

    TConfiguracoesNFe& ConfNFe() { return static_cast<TConfiguracoesNFe&>(Configuracoes()); }

    QString GetNomeModeloDFe() const override { return QStringLiteral("NFe"); }
    QString GetNameSpaceURI() const override { return QStringLiteral("http://www.portalfiscal.inf.br/nfe"); }
    QString NomeServicoToNomeSchema(const QString& servico) const override
    {
        if (!m_ComSchemas) return QString();
        if (servico.compare(QStringLiteral("NfeStatusServico"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("consStatServ");
        if (servico.compare(QStringLiteral("NfeConsultaCadastro"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("consCad");
        return QString();
    }

protected:
    std::unique_ptr<TConfiguracoes> CreateConfiguracoes() override
    {
        return std::make_unique<TConfiguracoesNFe>(this);
    }

private:
    bool m_ComSchemas;
};
