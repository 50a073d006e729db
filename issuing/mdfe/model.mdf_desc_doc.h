#pragma once
// Modelo das chaves de acesso de um município de descarga do MDF-e
// (MDFE_DESC_DOC): inclui, remove e lista as chaves de NF-e (modelo 55) ou
// CT-e (57), conta as chaves por modelo e procura as notas e os CT-e
// autorizados do próprio programa que ainda não estão no manifesto.
//
// Tipo de emitente do manifesto: 1 só aceita CT-e; 2 e 3 só NF-e; outro
// valor aceita os dois. Uma chave não se repete no mesmo manifesto e um
// município de descarga leva no máximo 20000 chaves.
//
// Regra quebrada: aviso pelo Tools e false, nada gravado. Erro do banco em
// adiciona, remove, get e busca: desfaz e lança EQuor com o local e a frase;
// existeChave e contaPorModelo deixam passar o erro do banco como veio.
#include <QDate>
#include <QString>
#include <memory>

class QStandardItemModel;

class IMDFDescDocModel {
public:
    virtual ~IMDFDescDocModel() = default;
    // A chave pode vir com prefixo ("NFe..."), pontos ou espaços: é reduzida
    // aos 44 caracteres antes de tudo e gravada assim.
    // tpEmitNaTela (acima de 0): o tipo do emitente escolhido na tela, ainda
    // sem gravar; a chave é conferida com ele, e ele é gravado no manifesto
    // junto com a chave (quando nenhuma chave já lançada o recusa).
    virtual bool adiciona(int idDescarga, const QString& chave, int tpEmitNaTela = 0) = 0;
    virtual bool remove(int id) = 0;
    // Colunas SEQ, ID, MODELO, CHAVE, DOCUMENTO ("NF-e", "CT-e" ou "-").
    virtual void get(QStandardItemModel& dados, int idDescarga) = 0;
    // A chave já está em algum município de descarga do manifesto.
    virtual bool existeChave(int idMDFe, const QString& chave) = 0;
    // Quantas chaves do modelo (55 ou 57) o manifesto tem.
    virtual int contaPorModelo(int idMDFe, int modelo) = 0;
    // Até 300 documentos autorizados do período (os mais novos primeiro), do
    // modelo que o tipo de emitente aceita, fora os que já estão no
    // manifesto. Filtro só de dígitos: começo da chave ou o número; outro
    // filtro: parte do nome do destinatário. Colunas MODELO, DOCUMENTO,
    // SERIE, NUMERO, DATA_EMISSAO, DESTINATARIO, MUNICIPIO, UF, VALOR, CHAVE.
    // Sem manifesto (ou com mais de 44 dígitos no filtro) o conjunto fica vazio.
    virtual void busca(QStandardItemModel& dados, int idMDFe, const QDate& de, const QDate& ate,
                       const QString& filtro) = 0;
};

std::shared_ptr<IMDFDescDocModel> NovoMDFDescDocModel();
