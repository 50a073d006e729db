#pragma once
// Modelos das listas filhas do MDF-e: municípios de carregamento, UFs de
// percurso, condutores, reboques, municípios de descarga, seguros e as
// averbações de cada seguro. Cada um inclui, remove e lista uma linha por
// vez, conferindo antes de gravar os limites do leiaute 3.00, as repetições
// dentro do mesmo manifesto e a situação do manifesto (só rascunho e
// rejeitado aceitam mudança).
//
// Regra quebrada: aviso pelo Tools e false, nada gravado. A trava de edição
// avisa ela mesma. Erro do banco: desfaz e lança EQuor com o local, a frase
// "Erro ao ..." e "Erro: ...". Cada operação usa o seu próprio TQuorDB e
// confirma antes de devolver true.
//
// Os get trocam o conteúdo do conjunto de dados do chamador pela lista, com a
// coluna SEQ (posição na lista, pela ordem do ID) na frente.
#include <QString>
#include <memory>

class QStandardItemModel;

class IMDFCarregaModel {
public:
    virtual ~IMDFCarregaModel() = default;
    virtual bool adiciona(int idMDFe, int codigoMunicipio, const QString& nomeMunicipio) = 0;
    virtual bool remove(int id) = 0;
    // Colunas SEQ, ID, CMUNCARREGA, XMUNCARREGA.
    virtual void get(QStandardItemModel& dados, int idMDFe) = 0;
};

class IMDFPercursoModel {
public:
    virtual ~IMDFPercursoModel() = default;
    virtual bool adiciona(int idMDFe, const QString& uf) = 0;
    virtual bool remove(int id) = 0;
    // Colunas SEQ, ID, UFPER (a ordem do percurso é a do ID).
    virtual void get(QStandardItemModel& dados, int idMDFe) = 0;
    // Troca as UFs das duas linhas (do mesmo manifesto) entre si: é assim
    // que uma UF sobe ou desce no percurso.
    virtual bool troca(int idA, int idB) = 0;
};

class IMDFCondutorModel {
public:
    virtual ~IMDFCondutorModel() = default;
    virtual bool adiciona(int idMDFe, const QString& nome, const QString& cpf) = 0;
    virtual bool remove(int id) = 0;
    // Colunas SEQ, ID, XNOME, CPF.
    virtual void get(QStandardItemModel& dados, int idMDFe) = 0;
};

class IMDFReboqueModel {
public:
    virtual ~IMDFReboqueModel() = default;
    // capM3 0 grava NULL; cInt, renavam e uf em branco gravam NULL.
    virtual bool adiciona(int idMDFe, const QString& cInt, const QString& placa, const QString& renavam, int tara,
                          int capKG, int capM3, int tpCar, const QString& uf) = 0;
    virtual bool remove(int id) = 0;
    // Colunas SEQ, ID, CINT, PLACA, RENAVAM, TARA, CAP_KG, CAP_M3, TPCAR, UF, CARROCERIA.
    virtual void get(QStandardItemModel& dados, int idMDFe) = 0;
};

class IMDFDescargaModel {
public:
    virtual ~IMDFDescargaModel() = default;
    // id: 0 na entrada; o ID da linha nova quando gravou.
    virtual bool adiciona(int idMDFe, int codigoMunicipio, const QString& nomeMunicipio, int& id) = 0;
    // As chaves do município vão junto (cascata do banco).
    virtual bool remove(int id) = 0;
    // Colunas SEQ, ID, CMUNDESCARGA, XMUNDESCARGA, QTDE_DOC.
    virtual void get(QStandardItemModel& dados, int idMDFe) = 0;
};

class IMDFSeguroModel {
public:
    virtual ~IMDFSeguroModel() = default;
    // respSeg 1 emitente (o documento do contratante é ignorado), 2 contratante.
    // id: 0 na entrada; o ID da linha nova quando gravou.
    virtual bool adiciona(int idMDFe, const QString& nomeSeguradora, const QString& cnpjSeguradora,
                          const QString& numeroApolice, int respSeg, const QString& cnpjCpfResponsavel, int& id) = 0;
    // As averbações vão junto (cascata do banco).
    virtual bool remove(int id) = 0;
    // Colunas SEQ, ID, XSEG, CNPJ_SEGURADORA, NAPOL, RESPSEG, CNPJCPF_RESP, RESPONSAVEL, QTDE_AVER.
    virtual void get(QStandardItemModel& dados, int idMDFe) = 0;
};

class IMDFSeguroAverbModel {
public:
    virtual ~IMDFSeguroAverbModel() = default;
    virtual bool adiciona(int idSeguro, const QString& numero) = 0;
    virtual bool remove(int id) = 0;
    // Colunas SEQ, ID, NAVER.
    virtual void get(QStandardItemModel& dados, int idSeguro) = 0;
};

std::shared_ptr<IMDFCarregaModel> NovoMDFCarregaModel();
std::shared_ptr<IMDFPercursoModel> NovoMDFPercursoModel();
std::shared_ptr<IMDFCondutorModel> NovoMDFCondutorModel();
std::shared_ptr<IMDFReboqueModel> NovoMDFReboqueModel();
std::shared_ptr<IMDFDescargaModel> NovoMDFDescargaModel();
std::shared_ptr<IMDFSeguroModel> NovoMDFSeguroModel();
std::shared_ptr<IMDFSeguroAverbModel> NovoMDFSeguroAverbModel();
