/*
 * Chooses who answers company and address lookups: the registered implementation, or a fallback
 * that checks the arguments, clears result fields and warns the user. Callers go through
 * ConsultasCadastro on each use, so a registration takes effect from the next call. The state
 * registration check at the end is independent of that choice.
 */
#include "masterdata/consultas.cliente_fornecedor.h"

#include "data/QuorCore.h"
#include "platform/ValidaIE.h"

namespace {

const QString ClasseDoxToolsClienteFornecedor = QStringLiteral("TDoxTools");

// Sem serviço de consulta: confere os argumentos como a consulta faria e
// responde que não achou.
class TConsultasSemServico final : public IConsultasCadastro {
public:
    void ConsultaCNPJ(const QString& cnpj, TDadosEmpresa& dados) override
    {
        Q_UNUSED(cnpj);
        // Resets every field, so data from an earlier lookup cannot be taken for this company's.
        dados = TDadosEmpresa();
        Tools->Aviso(Local(ClasseDoxToolsClienteFornecedor, QStringLiteral("ConsultaCNPJ"), __LINE__),
                     QStringLiteral("Não foi possível o carregamento de dados automático!") + QuebraMensagem +
                         QStringLiteral("Você será redirecionado para o site da receita!"));
        Tools->AbreLink(QStringLiteral(
            "https://solucoes.receita.fazenda.gov.br/Servicos/cnpjreva/Cnpjreva_Solicitacao.asp"));
    }

    void ConsultaCEP(const QString& cep, TDadosEmpresa& dados) override
    {
        // Tested after SoNumeros, so text that it reduces to nothing counts as empty. That case
        // resets the whole structure, while a filled CEP clears just the four address fields below
        // and keeps the rest, such as Numero and CEP.
        if (Tools->SoNumeros(cep, true).isEmpty()) {
            dados = TDadosEmpresa();
            Tools->Aviso(Local(ClasseDoxToolsClienteFornecedor, QStringLiteral("ConsultaCEP"), __LINE__), QStringLiteral("O CEP não pode ser vazio!"));
            return;
        }
        dados.Logradouro.clear();
        dados.Bairro.clear();
        dados.Municipio.clear();
        dados.UF.clear();
        Tools->Aviso(Local(ClasseDoxToolsClienteFornecedor, QStringLiteral("ConsultaCEP"), __LINE__), QStringLiteral("Dados não localizados!"));
    }

    void ConsultaCEP(const QString& municipio, const QString& logradouro, TDadosEmpresa& dados, const QString& bairro,
                     const QString& uf) override
    {
        Q_UNUSED(bairro);
        // Taken once, so all warnings of this method report this same line.
        const QString local = Local(ClasseDoxToolsClienteFornecedor, QStringLiteral("ConsultaCEP"), __LINE__);
        // UF, municipality and street are checked in this order; the first blank one warns and
        // returns with dados untouched. The bairro is optional.
        if (uf.trimmed().isEmpty()) {
            Tools->Aviso(local, QStringLiteral("A UF precisa ser selecionada!"));
            return;
        }
        if (municipio.trimmed().isEmpty()) {
            Tools->Aviso(local, QStringLiteral("O MUNICIPIO precisa ser selecionado!"));
            return;
        }
        if (logradouro.trimmed().isEmpty()) {
            Tools->Aviso(local, QStringLiteral("O LOGRADOURO precsia ser preenchido!"));
            return;
        }
        dados.Logradouro.clear();
        dados.Bairro.clear();
        dados.Municipio.clear();
        dados.UF.clear();
        // Here the CEP is a result too, so it goes back to 0, the value for unknown.
        dados.CEP = 0;
        Tools->Aviso(local, QStringLiteral("Dados não localizados!"));
    }
};

// The pointer lives inside the function so that it is built on first use, even when another file
// registers during its own static initialization.
std::shared_ptr<IConsultasCadastro>& Registrada()
{
    static std::shared_ptr<IConsultasCadastro> registrada;
    return registrada;
}

} // namespace

IConsultasCadastro& ConsultasCadastro()
{
    static TConsultasSemServico semServico;
    // The caller gets a plain reference without ownership: registering another implementation may
    // destroy this one, so do not keep the reference across DefineConsultasCadastro.
    if (auto& r = Registrada()) return *r;
    return semServico;
}

void DefineConsultasCadastro(std::shared_ptr<IConsultasCadastro> consultas)
{
    Registrada() = std::move(consultas);
}

bool ValidaIECadastro(const QString& uf, const QString& ie)
{
    const QString e = Tools->LimpaDoc(ie);
    // An inscription with nothing left after LimpaDoc is refused here and never reaches the digit
    // check.
    if (e.isEmpty()) return false;
    // The UF is normalized first, so " sp " is checked as "SP".
    return IEEhValida(e, uf.trimmed().toUpper());
}
