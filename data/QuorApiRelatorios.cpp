// TQuorApi: o que o programa conta ao serviço (versão instalada, pacotes de
// XML enviados à contabilidade) e o backup online.
#include "data/QuorApi.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "data/QuorProgresso.h"
#include "data/QuorTypes.h"
#include "data/QuorConfigPapel.h"

#include <QFileInfo>
#include <QJsonObject>

namespace {
const QString ClasseQuorApiRelatorios = QStringLiteral("TQuorApi");
}

// The CNPJ wins; the CPF is used only when LimpaDoc leaves nothing of the CNPJ. With both empty
// the result is empty, which the two reports below take as nothing to send.
QString TQuorApi::DocumentoEmpresa(const QString& cnpj, const QString& cpf)
{
    const QString doc = Tools->LimpaDoc(cnpj);
    return doc.isEmpty() ? Tools->LimpaDoc(cpf) : doc;
}

// False covers a missing document, a post that returns false and a std::exception on the way, so
// the caller cannot tell which one happened.
bool TQuorApi::InformaVersao(const QString& cnpj, const QString& cpf)
{
    try {
        const QString doc = DocumentoEmpresa(cnpj, cpf);
        if (doc.isEmpty()) return false;
        TJsonObjeto corpo;
        corpo.Insere(QStringLiteral("versao"), Tools->VersaoSistema());
        // The field is named cnpj even when DocumentoEmpresa fell back to the CPF.
        corpo.Insere(QStringLiteral("cnpj"), doc);
        QJsonValue resposta;
        return API_POST(QStringLiteral("/api/clientes/versao"), &corpo, resposta);
    } catch (const std::exception&) {
        return false;
    }
}

bool TQuorApi::RegistraRelatorioXml(int modelo, bool emitido, const QString& cnpj, const QString& cpf)
{
    try {
        const QString doc = DocumentoEmpresa(cnpj, cpf);
        if (doc.isEmpty()) return false;
        TJsonObjeto corpo;
        corpo.Insere(QStringLiteral("modelo"), modelo);
        corpo.Insere(QStringLiteral("cnpj"), doc);
        corpo.Insere(QStringLiteral("emitido"), emitido);
        QJsonValue resposta;
        return API_POST(QStringLiteral("/api/clientes/registra_relatorio_xml"), &corpo, resposta);
    } catch (const std::exception&) {
        return false;
    }
}

void TQuorApi::BackupOnline(const QString& ACNPJ, const QString& AArquivo)
{
    const std::shared_ptr<IConfigBanco> config = PapelDoConfig<IConfigBanco>();
    // Only a config that exists and reports a networked connection skips the backup, without
    // telling the caller; with no config the backup goes on.
    if (config && config->ConexaoEmRede()) return;
    Reporta(1, 1, QStringLiteral("Realizando Backup Online..."), QStringLiteral("Aguarde..."));
    // isFile is false for a missing path and for a folder, so both stop here before the upload.
    // Nothing is caught in this method: the EQuor reaches the caller.
    if (!QFileInfo(AArquivo).isFile()) {
        throw EQuor(Local(ClasseQuorApiRelatorios, QStringLiteral("BackupOnline"), __LINE__) + QuebraMensagem +
                    QStringLiteral("O Arquivo \"") + AArquivo +
                    QStringLiteral("\" não pode ser encontrado e o backup online não será executado!"));
    }
    API_UPLOAD(QStringLiteral("/api/uploads/backup_cliente/") + ACNPJ, AArquivo);
}
